/*
 * Puts typed getters, setters and change signals over the preferences store, and the theme choice
 * over the secure store. The address, update and window settings are read from the store on each
 * call, and their signals come from onStoreChanged, whoever wrote the value. Text scale and theme
 * are held in members that change first and are stored afterwards, so the app follows the reader's
 * choice even when the write fails.
 */
#include "settings.h"

#include "platform/app_context.h"
#include "platform/logging.h"
#include "progress/access_service.h"
#include "protocol/pref_keys.h"

namespace pw {

namespace {
QString key(const char *k) { return QString::fromLatin1(k); }
} // namespace

Settings::Settings(std::shared_ptr<AppContext> context, QObject *parent) : QObject(parent), m_ctx(std::move(context))
{
    // Loaded before the connection is made, so onStoreChanged has a current scale to compare with.
    m_textScale = ReaderPrefs::textScale(*m_ctx->prefs);
    connect(m_ctx->prefs.get(), &PreferencesStore::changed, this, &Settings::onStoreChanged);
}

Settings::~Settings() = default;

void Settings::onStoreChanged(const QString &changed)
{
    // An empty key: the whole store was cleared (a log-out).
    const auto is = [&](const char *k) { return changed.isEmpty() || changed == QLatin1String(k); };
    if (is(keys::kApiBaseUrl))
        Q_EMIT apiBaseUrlChanged();
    if (is(keys::kUpdateFrequency))
        Q_EMIT updateFrequencyChanged();
    if (is(keys::kUpdateOnlyWifi))
        Q_EMIT updateOnlyWifiChanged();
    if (is(keys::kUpdateAutoInstall))
        Q_EMIT updateAutoInstallChanged();
    if (is(keys::kWindowGeometry))
        Q_EMIT windowChanged();
    if (is(keys::kTextScale)) {
        // A sync may bring the reader's choice from another installation.
        const double stored = ReaderPrefs::textScale(*m_ctx->prefs);
        // Equal when setTextScale made the change itself, since it takes the value before storing
        // it. After a clear the stored scale reads as 1.
        if (!qFuzzyCompare(stored, m_textScale)) {
            m_textScale = stored;
            Q_EMIT textScaleChanged();
        }
    }
}

std::optional<QString> Settings::storedApiBaseUrl() const { return m_ctx->prefs->getString(key(keys::kApiBaseUrl)); }

// An address stored as the empty text means offline and is returned as it is; only an absent one
// gives the default.
QString Settings::apiBaseUrl() const { return storedApiBaseUrl().value_or(AccessService::defaultApiBase()); }

Status Settings::setApiBaseUrl(const QString &url) { return m_ctx->prefs->setString(key(keys::kApiBaseUrl), url); }

QString Settings::updateFrequency() const
{
    return m_ctx->prefs->getString(key(keys::kUpdateFrequency)).value_or(QStringLiteral("daily"));
}

Status Settings::setUpdateFrequency(const QString &frequency)
{
    if (!m_ctx->prefs->setString(key(keys::kUpdateFrequency), frequency))
        return Status::failure(QStringLiteral("update frequency not saved"));
    return Status::success();
}

bool Settings::updateOnlyWifi() const { return m_ctx->prefs->getBool(key(keys::kUpdateOnlyWifi)).value_or(true); }

Status Settings::setUpdateOnlyWifi(bool on)
{
    if (!m_ctx->prefs->setBool(key(keys::kUpdateOnlyWifi), on))
        return Status::failure(QStringLiteral("Wi-Fi setting not saved"));
    return Status::success();
}

bool Settings::updateAutoInstall() const
{
    return m_ctx->prefs->getBool(key(keys::kUpdateAutoInstall)).value_or(false);
}

Status Settings::setUpdateAutoInstall(bool on)
{
    if (!m_ctx->prefs->setBool(key(keys::kUpdateAutoInstall), on))
        return Status::failure(QStringLiteral("auto-install setting not saved"));
    return Status::success();
}

// Goes by the frequency's text. A value that is none of the named ones falls through to the daily
// rule at the end.
bool Settings::updateCheckDue(bool force) const
{
    if (force)
        return true;
    const QString frequency = updateFrequency();
    if (frequency == u"immediate")
        return true;
    // A clock set back gives a negative span: not due until the interval has
    // passed again from the stored time.
    const qint64 last = m_ctx->prefs->getInt(key(keys::kUpdateLastCheckTs)).value_or(0);
    // With no check noted yet, last is 0 and the span is the whole time since the epoch, so the
    // daily and weekly rules find a check due.
    const qint64 elapsed = m_ctx->clock->nowMs() - last;
    if (frequency == u"weekly")
        return elapsed > kWeekMs;
    // Under this setting only force makes a check due.
    if (frequency == u"manual")
        return false;
    return elapsed > kDayMs;
}

Status Settings::noteUpdateCheck()
{
    // Starts the interval that updateCheckDue measures; without this call a due check stays due.
    return m_ctx->prefs->setInt(key(keys::kUpdateLastCheckTs), m_ctx->clock->nowMs());
}

void Settings::setTextScale(double scale)
{
    // Clamped first, so that the comparison and the member both use the value as it will be
    // stored: 1.234 becomes 1.23.
    scale = ReaderPrefs::clampScale(scale);
    if (qFuzzyCompare(scale, m_textScale))
        return;
    // Taken first, so that the store's own announcement finds nothing new.
    m_textScale = scale;
    // A new change drops the message of an earlier failure; it returns only if this write fails
    // too.
    m_textScaleProblem.clear();
    if (!ReaderPrefs::setTextScale(*m_ctx->prefs, scale))
        m_textScaleProblem = QStringLiteral("文字大小未能保存，本次运行有效");
    Q_EMIT textScaleChanged();
}

// Scales are whole hundredths, so a margin of 1e-9 absorbs floating-point error without hiding a
// real step.
bool Settings::canGrowText() const { return m_textScale < ReaderPrefs::kMaxScale - 1e-9; }
bool Settings::canShrinkText() const { return m_textScale > ReaderPrefs::kMinScale + 1e-9; }
void Settings::growText() { setTextScale(ReaderPrefs::stepped(m_textScale, 1)); }
void Settings::shrinkText() { setTextScale(ReaderPrefs::stepped(m_textScale, -1)); }
void Settings::resetText() { setTextScale(1.0); }

std::optional<ReaderPrefs::Window> Settings::window() const { return ReaderPrefs::window(*m_ctx->prefs); }

QRect Settings::windowRect() const
{
    const auto w = window();
    // A null rectangle tells the caller that no usable geometry is stored.
    return w ? w->normal : QRect();
}

bool Settings::windowMaximised() const
{
    const auto w = window();
    return w && w->maximised;
}

Status Settings::setWindow(const ReaderPrefs::Window &w) { return ReaderPrefs::setWindow(*m_ctx->prefs, w); }

// Only the exact text "true" means dark; an absent value or another spelling means light.
bool Settings::darkFlagFromStored(const std::optional<QString> &stored)
{
    return stored && *stored == QLatin1String("true");
}

void Settings::takeDark(bool dark, bool switched)
{
    if (m_dark == dark)
        return;
    m_dark = dark;
    // Tells a switch by setDarkMode from a value taken at start or loaded. Set before the signal,
    // so a listener can read it; when the theme does not change, the flag keeps its old value.
    m_darkSwitched = switched;
    Q_EMIT darkModeChanged();
}

void Settings::takeStartDarkMode(bool dark) { takeDark(dark, false); }

QCoro::Task<bool> Settings::loadDarkMode()
{
    // A read that fails is the light theme for this run, as an absent choice is.
    const std::shared_ptr<SecureStore> secure = m_ctx->secure;
    const auto stored = co_await secure->read(key(keys::kDarkMode));
    const bool dark = darkFlagFromStored(stored ? stored.value() : std::nullopt);
    takeDark(dark, false);
    co_return dark;
}

QCoro::Task<Status> Settings::setDarkMode(bool dark)
{
    // Themed first, stored after: a slow or refusing store never leaves the
    // switch saying one theme while the app shows the other, and two quick
    // toggles end in the last one's theme whatever order the writes end in.
    takeDark(dark, true);
    // This copy of the shared pointer keeps the store alive until the write has ended.
    const std::shared_ptr<SecureStore> secure = m_ctx->secure;
    const auto written =
        co_await secure->write(key(keys::kDarkMode), dark ? QStringLiteral("true") : QStringLiteral("false"));
    // The theme stays as switched; only the log and the returned status tell that the choice was
    // not kept.
    if (!written) {
        qCWarning(lcPlatform).noquote() << "Could not store the theme choice";
        co_return Status::failure(QStringLiteral("the secure store refused the write"));
    }
    co_return Status::success();
}

} // namespace pw
