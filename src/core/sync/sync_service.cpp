#include "sync_service.h"

#include "protocol/api.h"
#include "protocol/pref_keys.h"
#include "platform/app_context.h"
#include "platform/logging.h"
#include "progress/access_service.h"
#include "protocol/read_map.h"

#include <QUrl>
#include <limits>

namespace pw {

using ojson = nlohmann::ordered_json;

namespace {

const QString kApiBaseKey = QLatin1String(keys::kApiBaseUrl);
const QString kDeviceIdKey = QLatin1String(keys::kSyncDeviceId);
const QString kLastSyncKey = QLatin1String(keys::kLastSyncTime);
const QString kReadMapKey = QLatin1String(keys::kReadMap);

const QString kMergePath = QLatin1String(api::kSyncMergePath);
const QString kPushPath = QLatin1String(api::kSyncPushPath);
const QString kPullPath = QLatin1String(api::kSyncPullPath);

QByteArray compact(const ojson &j)
{
    const std::string s = j.dump();
    return QByteArray(s.data(), qsizetype(s.size()));
}

std::string utf8(const QString &s) { return s.toStdString(); }

// The platform pieces one operation works with, taken once at its start so a
// context replaced while a request is out does not change them halfway.
struct Platform {
    std::shared_ptr<PreferencesStore> prefs;
    std::shared_ptr<HttpClient> http;
    std::shared_ptr<Clock> clock;
    int timeoutMs = 0;
    qint64 maxBodyBytes = 0;

    static Platform current()
    {
        AppContext &ctx = AppContext::current();
        return {ctx.prefs, ctx.http, ctx.clock, ctx.httpSettings.syncMs, ctx.httpSettings.syncAnswerMaxBytes};
    }
};

// A body collected now, and the moment (ms) it was collected.
struct Outgoing {
    ojson body;
    qint64 collectedAtMs = 0;
    bool hasEntries() const { return !body["entries"].empty(); }
};

Outgoing collect(const Platform &p, const QString &deviceId)
{
    Outgoing out;
    out.collectedAtMs = p.clock->nowMs();
    out.body = SyncService::outgoingBody(*p.prefs, *p.clock, deviceId);
    return out;
}

Result<ojson> decodeAnswer(const HttpResponse &r)
{
    ojson doc = ojson::parse(r.body.constBegin(), r.body.constEnd(), nullptr, false);
    if (doc.is_discarded())
        return Result<ojson>::failure(QStringLiteral("answer is not JSON"));
    return Result<ojson>::success(std::move(doc));
}

} // namespace

SyncService &SyncService::instance()
{
    // Never destroyed: a request without time-out may still be out at exit.
    static SyncService *s = new SyncService;
    return *s;
}

bool SyncService::isSelectedKey(const QString &key)
{
    return key.startsWith(QLatin1String("read_map")) || key.startsWith(QLatin1String("bookmark"))
        || key.startsWith(QLatin1String("settings"));
}

QString SyncService::updatedAtText(const Clock &clock, qint64 usSinceEpoch)
{
    const qint64 ms = usSinceEpoch >= 0 ? usSinceEpoch / 1000 : (usSinceEpoch - 999) / 1000;
    const int us = int(usSinceEpoch - ms * 1000);
    QString text = clock.toLocal(ms).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (us != 0)
        text += QStringLiteral("%1").arg(us, 3, 10, QLatin1Char('0'));
    return text;
}

ojson SyncService::outgoingBody(const PreferencesStore &prefs, const Clock &clock, const QString &deviceId)
{
    ojson entries = ojson::array();
    for (const QString &key : prefs.keys()) {
        if (!isSelectedKey(key))
            continue;
        const QVariant v = prefs.value(key);
        ojson value;
        switch (v.typeId()) {
        case QMetaType::QString: value = utf8(v.toString()); break;
        case QMetaType::Bool: value = v.toBool(); break;
        case QMetaType::Double: value = v.toDouble(); break;
        case QMetaType::LongLong: value = std::int64_t(v.toLongLong()); break;
        default: continue; // the store holds nothing else
        }
        ojson entry = ojson::object();
        entry["key"] = utf8(key);
        entry["value"] = std::move(value);
        // The moment the entry is built, not the moment the value last changed.
        entry["updated_at"] = utf8(updatedAtText(clock, clock.nowUs()));
        entries.push_back(std::move(entry));
    }
    ojson body = ojson::object();
    body["device_id"] = utf8(deviceId);
    body["entries"] = std::move(entries);
    return body;
}

QCoro::Task<void> SyncService::init()
{
    AppContext &ctx = AppContext::current();
    std::shared_ptr<PreferencesStore> prefs = ctx.prefs;
    std::shared_ptr<Clock> clock = ctx.clock;

    // Only an address stored on purpose: an absent key is not the default server.
    m_baseUrl = prefs->getString(kApiBaseKey).value_or(QString());
    m_lastSyncTime = prefs->getString(kLastSyncKey).value_or(QString());
    m_deviceId = prefs->getString(kDeviceIdKey).value_or(QString());
    if (m_deviceId.isEmpty()) {
        m_deviceId = QString::number(clock->nowMs());
        if (const Status saved = prefs->setString(kDeviceIdKey, m_deviceId); !saved)
            qCDebug(lcSync).noquote() << "Sync device id kept for this run only:" << saved.error();
    }
    // The token of this address only: a token goes back to the server that issued it.
    // (Not a co_await inside ?: — g++ 12 miscompiles that.)
    m_token.clear();
    if (!m_baseUrl.isEmpty())
        m_token = co_await AccessService::storedToken(m_baseUrl);
}

std::optional<SyncService::Session> SyncService::session() const
{
    if (m_baseUrl.isEmpty() || m_token.isEmpty())
        return std::nullopt;
    return Session{m_baseUrl, "Bearer " + m_token.toUtf8()};
}

namespace {
// A value the store could not save is logged; the other entries still apply.
bool stored(const Status &saved, const QString &key)
{
    if (!saved)
        qCDebug(lcSync).noquote() << "Could not store" << key + QStringLiteral(":") << saved.error();
    return saved.ok();
}
} // namespace

bool SyncService::storeValue(PreferencesStore &prefs, const QString &key, const ojson &value, qint64 collectedAtMs)
{
    if (value.is_string()) {
        const std::string &s = value.get_ref<const std::string &>();
        QByteArray text(s.data(), qsizetype(s.size()));
        if (key == kReadMapKey) {
            // The pull may land long after the entries were collected: marks
            // the reader made since then are not in what the server merged,
            // so they are carried into the value that replaces the map.
            const auto local = ReadMap::decode(prefs.getUtf8(kReadMapKey).value_or(QByteArray("{}")));
            auto incoming = ReadMap::decode(text);
            if (local && incoming) {
                bool added = false;
                for (const auto &e : local->entries()) {
                    if (e.ms <= collectedAtMs)
                        continue;
                    const std::optional<qint64> theirs = incoming->value(e.key);
                    if (!theirs || *theirs < e.ms) {
                        incoming->mark(e.key, e.ms);
                        added = true;
                    }
                }
                if (added) {
                    qCDebug(lcSync) << "Kept read marks made after the entries were collected";
                    text = incoming->encode();
                }
            }
        }
        return stored(prefs.setUtf8(key, text), key);
    }
    if (value.is_boolean()) {
        return stored(prefs.setBool(key, value.get<bool>()), key);
    }
    if (value.is_number_float()) {
        return stored(prefs.setDouble(key, value.get<double>()), key);
    }
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > std::uint64_t(std::numeric_limits<qint64>::max()))
            return false; // no integer entry can hold it
        return stored(prefs.setInt(key, qint64(u)), key);
    }
    if (value.is_number_integer()) {
        return stored(prefs.setInt(key, value.get<std::int64_t>()), key);
    }
    return false; // null, array, object
}

Status SyncService::applyIncoming(PreferencesStore &prefs, const ojson &answer, qint64 collectedAtMs)
{
    if (!answer.is_object())
        return Status::failure(QStringLiteral("answer is not a JSON object"));
    const auto entries = answer.find("entries");
    if (entries == answer.end() || !entries->is_array())
        return Status::failure(QStringLiteral("answer has no \"entries\" array"));
    for (const ojson &entry : *entries) {
        const auto key = entry.is_object() ? entry.find("key") : entry.end();
        if (!entry.is_object() || key == entry.end() || !key->is_string())
            return Status::failure(QStringLiteral("an entry has no text \"key\""));
        const auto value = entry.find("value");
        if (value == entry.end())
            continue; // as a null value: skipped
        (void)storeValue(prefs, QString::fromStdString(key->get<std::string>()), *value, collectedAtMs);
    }
    const auto serverTime = answer.find("server_time");
    if (serverTime == answer.end() || !serverTime->is_string())
        return Status::failure(QStringLiteral("answer has no text \"server_time\""));
    m_lastSyncTime = QString::fromStdString(serverTime->get<std::string>());
    if (const Status saved = prefs.setString(kLastSyncKey, m_lastSyncTime); !saved)
        return saved;
    return Status::success();
}

QCoro::Task<SyncService::MergeResult> SyncService::fullMerge()
{
    const std::optional<Session> s = session();
    if (!s)
        co_return MergeResult::success(std::nullopt);
    const Platform p = Platform::current();
    const Outgoing out = collect(p, m_deviceId);
    const HttpHeaders headers{{QByteArray("Authorization"), s->authorization}};

    const HttpResponse r = co_await p.http->postJson(QUrl(s->baseUrl + kMergePath), compact(out.body), headers,
                                                     p.timeoutMs, p.maxBodyBytes);
    if (!r.transportOk()) {
        qCDebug(lcSync).noquote() << "Merge failed:" << r.error;
        co_return MergeResult::failure(r.error);
    }
    if (r.status != 200) {
        qCDebug(lcSync) << "Merge answered with status" << r.status;
        co_return MergeResult::success(std::nullopt);
    }
    Result<ojson> answer = decodeAnswer(r);
    if (!answer) {
        qCDebug(lcSync).noquote() << "Merge failed:" << answer.error();
        co_return MergeResult::failure(answer.error());
    }
    const Status applied = applyIncoming(*p.prefs, answer.value(), out.collectedAtMs);
    if (!applied) {
        qCDebug(lcSync).noquote() << "Merge failed:" << applied.error();
        co_return MergeResult::failure(applied.error());
    }
    co_return MergeResult::success(std::move(answer).value());
}

QCoro::Task<Status> SyncService::sync()
{
    const std::optional<Session> s = session();
    if (!s)
        co_return Status::success();
    const Platform p = Platform::current();
    const Outgoing out = collect(p, m_deviceId);
    const HttpHeaders headers{{QByteArray("Authorization"), s->authorization}};

    if (out.hasEntries()) {
        // Whatever the server makes of the push, the pull still runs.
        const HttpResponse pushed = co_await p.http->postJson(QUrl(s->baseUrl + kPushPath), compact(out.body),
                                                              headers, p.timeoutMs, HttpClient::kDiscardBody);
        if (!pushed.isOk200())
            qCDebug(lcSync).noquote() << "Push not taken:"
                                      << (pushed.transportOk() ? QString::number(pushed.status) : pushed.error);
    }

    QByteArray pull = s->baseUrl.toUtf8() + kPullPath.toUtf8();
    if (!m_lastSyncTime.isEmpty()) {
        // As a URI component: everything but A-Z a-z 0-9 - _ . ! ~ * ' ( ) is escaped.
        pull += "?since=" + QUrl::toPercentEncoding(m_lastSyncTime.toUtf8(), "!~*'()");
    }
    const HttpResponse r = co_await p.http->get(QUrl::fromEncoded(pull), headers, p.timeoutMs, p.maxBodyBytes);
    if (!r.transportOk()) {
        qCDebug(lcSync).noquote() << "Pull failed:" << r.error;
        co_return Status::failure(r.error);
    }
    if (r.status != 200) {
        qCDebug(lcSync) << "Pull answered with status" << r.status;
        co_return Status::success();
    }
    Result<ojson> answer = decodeAnswer(r);
    if (!answer) {
        qCDebug(lcSync).noquote() << "Pull failed:" << answer.error();
        co_return Status::failure(answer.error());
    }
    const Status applied = applyIncoming(*p.prefs, answer.value(), out.collectedAtMs);
    if (!applied)
        qCDebug(lcSync).noquote() << "Pull failed:" << applied.error();
    co_return applied;
}

QCoro::Task<void> SyncService::runStartupSequence()
{
    co_await init();
    const MergeResult merged = co_await fullMerge();
    if (!merged)
        co_return; // the incremental sync runs only after a merge that did not fail
    const Status synced = co_await sync();
    Q_UNUSED(synced); // already logged; nothing else to do at start
}

} // namespace pw
