/*
 * Stores the update settings and decides from them whether a check is due. Nothing is cached, so a
 * changed setting counts from the next call. A setting that was never stored reads as its default,
 * and a failed write comes back as a failed Status. shouldCheck() reads the time of the last check
 * but does not record a new one.
 */
#include "update_settings.h"

#include "platform/app_context.h"

namespace pw {

namespace {

QString key(const char *k) { return QString::fromLatin1(k); }

} // namespace

QString UpdateSettings::getFrequency()
{
    return AppContext::current().prefs->getString(key(frequencyKey)).value_or(key(defaultFrequency));
}

// The text is stored as given; shouldCheck() treats a word it does not know as daily.
Status UpdateSettings::setFrequency(const QString &frequency)
{
    if (!AppContext::current().prefs->setString(key(frequencyKey), frequency))
        return Status::failure(QStringLiteral("update frequency not saved"));
    return Status::success();
}

bool UpdateSettings::getOnlyWifi() { return AppContext::current().prefs->getBool(key(onlyWifiKey)).value_or(true); }

Status UpdateSettings::setOnlyWifi(bool onlyWifi)
{
    if (!AppContext::current().prefs->setBool(key(onlyWifiKey), onlyWifi))
        return Status::failure(QStringLiteral("Wi-Fi setting not saved"));
    return Status::success();
}

bool UpdateSettings::getAutoInstall()
{
    return AppContext::current().prefs->getBool(key(autoInstallKey)).value_or(false);
}

Status UpdateSettings::setAutoInstall(bool autoInstall)
{
    if (!AppContext::current().prefs->setBool(key(autoInstallKey), autoInstall))
        return Status::failure(QStringLiteral("auto-install setting not saved"));
    return Status::success();
}

bool UpdateSettings::shouldCheck(bool force)
{
    if (force)
        return true;
    const AppContext &ctx = AppContext::current();
    const QString frequency = getFrequency();
    // With no stored time the span below is the clock's whole reading, so a first daily or weekly
    // check is due at once.
    const qint64 last = ctx.prefs->getInt(key(lastCheckKey)).value_or(0);
    if (frequency == u"immediate")
        return true;
    // A clock set back gives a negative span: not due until the interval has
    // passed again from the stored time.
    const qint64 elapsed = ctx.clock->nowMs() - last;
    // The comparison is strict: at exactly 604800000 ms the check is not yet due, one millisecond
    // later it is.
    if (frequency == u"weekly")
        return elapsed > weekMs;
    if (frequency == u"manual")
        return false;
    return elapsed > dayMs;
}

} // namespace pw
