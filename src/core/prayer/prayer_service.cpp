#include "prayer_service.h"

#include "protocol/pref_keys.h"
#include "platform/app_context.h"
#include "platform/bounded_json.h"
#include "platform/logging.h"

#include <nlohmann/json.hpp>

namespace pw {

namespace {

const QString kKey = QLatin1String(keys::kPrayerList);
// Same rule as the read map: outside the "read_map", "bookmark" and
// "settings" prefixes, so the sync never sends it.
const QString kKeptPrefix = QLatin1String(keys::kKeptPrayerListPrefix);

const char *const kFields[] = {"id", "title", "content", "category", "status", "date"};

// The stored prayers, and whether a value is stored that cannot be read.
QList<Prayer> storedPrayers(const PreferencesStore &prefs, bool *unreadable)
{
    *unreadable = false;
    if (const auto text = prefs.getUtf8(kKey)) {
        if (auto list = PrayerService::decode(*text))
            return std::move(*list);
        *unreadable = true;
    } else {
        *unreadable = prefs.contains(kKey); // a value of another type
    }
    return {};
}

qint64 nextId(const QList<Prayer> &all)
{
    qint64 max = 0;
    for (const Prayer &p : all) {
        bool ok = false;
        const qint64 n = p.id().toLongLong(&ok);
        if (ok && n > max)
            max = n;
    }
    return max + 1;
}

} // namespace

const QString &PrayerService::storeKey() { return kKey; }

const QList<Prayer> &PrayerService::fixedPrayers()
{
    static const QList<Prayer> list{
        {QStringLiteral("1"), QStringLiteral("公司融资顺利"), QStringLiteral("求神带领这次融资谈判"),
         QStringLiteral("事业"), QStringLiteral("active"), QStringLiteral("2026-03-15")},
        {QStringLiteral("2"), QStringLiteral("团队合一"), QStringLiteral("求神帮助团队成员合一"),
         QStringLiteral("团队"), QStringLiteral("answered"), QStringLiteral("2026-03-10")},
        {QStringLiteral("3"), QStringLiteral("家庭平安"), QStringLiteral("求神保守家人健康"), QStringLiteral("家庭"),
         QStringLiteral("active"), QStringLiteral("2026-03-20")},
    };
    return list;
}

std::optional<QList<Prayer>> PrayerService::decode(const QByteArray &utf8)
{
    // The stored text is bounded by the preferences file; its nesting is not.
    const Result<nlohmann::json> parsed = BoundedJson::parse(utf8, -1);
    if (!parsed || !parsed.value().is_array())
        return std::nullopt;
    const nlohmann::json &doc = parsed.value();
    QList<Prayer> out;
    out.reserve(qsizetype(doc.size()));
    for (const auto &item : doc) {
        if (!item.is_object())
            return std::nullopt;
        QString v[6];
        for (int i = 0; i < 6; ++i) {
            const auto it = item.find(kFields[i]);
            if (it == item.end() || it->is_null())
                continue;
            if (!it->is_string())
                return std::nullopt;
            v[i] = QString::fromStdString(it->get<std::string>());
        }
        out.append(Prayer(v[0], v[1], v[2], v[3], v[4], v[5]));
    }
    return out;
}

QByteArray PrayerService::encode(const QList<Prayer> &prayers)
{
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const Prayer &p : prayers) {
        const QString *v[] = {&p.id(), &p.title(), &p.content(), &p.category(), &p.status(), &p.date()};
        nlohmann::ordered_json o = nlohmann::ordered_json::object();
        for (int i = 0; i < 6; ++i)
            o[kFields[i]] = v[i]->toStdString();
        list.push_back(std::move(o));
    }
    const std::string s = list.dump();
    return QByteArray(s.data(), qsizetype(s.size()));
}

QList<Prayer> PrayerService::loadIn(const AppContext &ctx)
{
    bool unreadable = false;
    QList<Prayer> all = fixedPrayers();
    all.append(storedPrayers(*ctx.prefs, &unreadable));
    if (unreadable)
        qCWarning(lcPrayer) << "Stored prayer list unreadable; shown without it until the next prayer is added";
    return all;
}

Result<std::optional<Prayer>> PrayerService::addIn(AppContext &ctx, QString title, const QString &content)
{
    using R = Result<std::optional<Prayer>>;
    title = title.trimmed();
    if (title.isEmpty())
        return R::success(std::nullopt);

    // Read, change and write with no wait in between: one writer at a time.
    PreferencesStore &prefs = *ctx.prefs;
    bool unreadable = false;
    QList<Prayer> stored = storedPrayers(prefs, &unreadable);
    const qint64 nowMs = ctx.clock->nowMs();
    if (unreadable) {
        QString keep = kKeptPrefix + QString::number(nowMs);
        for (int n = 2; prefs.contains(keep); ++n)
            keep = kKeptPrefix + QString::number(nowMs) + QLatin1Char('_') + QString::number(n);
        if (!prefs.setValue(keep, prefs.value(kKey))) {
            // Never overwrite what could not be kept aside on disk.
            qCWarning(lcPrayer).noquote() << "Unreadable prayer list could not be kept under" << keep;
            return R::failure(QStringLiteral("the unreadable prayer list could not be kept aside"));
        }
        qCWarning(lcPrayer).noquote() << "Unreadable prayer list kept under" << keep << "before writing a new one";
    }

    QList<Prayer> all = fixedPrayers() + stored;
    Prayer prayer(QString::number(nextId(all)), title, content.trimmed(), QString(), QStringLiteral("active"),
                  ctx.clock->toLocal(nowMs).date().toString(QStringLiteral("yyyy-MM-dd")));
    stored.append(prayer);
    const QVariant previous = prefs.value(kKey);
    if (!prefs.setUtf8(kKey, encode(stored))) {
        // The store keeps a change it could not save in memory; put the old
        // value back so that the failure leaves the list as it was and a
        // second try does not add the prayer twice.
        if (previous.isValid())
            (void)prefs.setValue(kKey, previous);
        else
            (void)prefs.remove(kKey);
        qCWarning(lcPrayer) << "Prayer list not saved; the prayer was not added";
        return R::failure(QStringLiteral("the prayer list could not be saved"));
    }
    return R::success(std::move(prayer));
}

} // namespace pw
