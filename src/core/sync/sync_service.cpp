#include "sync_service.h"

#include "protocol/api.h"
#include "protocol/pref_keys.h"
#include "platform/app_context.h"
#include "platform/bounded_json.h"
#include "platform/logging.h"
#include "progress/access_service.h"
#include "protocol/read_map.h"

#include <QPointer>
#include <QUrl>
#include <limits>

namespace pw {

using ojson = nlohmann::ordered_json;
using json = nlohmann::json;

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
struct Platform
{
    std::shared_ptr<PreferencesStore> prefs;
    std::shared_ptr<HttpClient> http;
    std::shared_ptr<Clock> clock;
    int timeoutMs = 0;
    qint64 maxBodyBytes = 0;

    static Platform of(const AppContext &ctx)
    {
        return {ctx.prefs, ctx.http, ctx.clock, ctx.httpSettings.syncMs, ctx.httpSettings.syncAnswerMaxBytes};
    }
};

// A body collected now.
struct Outgoing
{
    ojson body;
    bool hasEntries() const { return !body["entries"].empty(); }
};

Outgoing collect(const Platform &p, const QString &deviceId)
{
    Outgoing out;
    out.body = SyncService::outgoingBody(*p.prefs, *p.clock, deviceId);
    return out;
}

// The answer's body, held to the call's size cap and 64 levels of nesting
// while it is parsed; a large one is parsed on a worker thread.
QCoro::Task<Result<json>> decodeAnswer(QByteArray body, qint64 maxBytes)
{
    Result<json> doc = co_await BoundedJson::parseAsync(std::move(body), maxBytes);
    if (!doc)
        co_return Result<json>::failure(QStringLiteral("answer is unusable: ") + doc.error());
    co_return doc;
}

} // namespace

SyncService::SyncService(std::shared_ptr<AppContext> context, QObject *parent)
    : QObject(parent), m_ctx(std::move(context))
{
}

SyncService::~SyncService() = default;

void SyncService::setState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    Q_EMIT stateChanged();
}

bool SyncService::isSelectedKey(const QString &key)
{
    for (const char *prefix : keys::kSyncedPrefixes) {
        if (key.startsWith(QLatin1String(prefix)))
            return true;
    }
    return false;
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
        case QMetaType::QString:
            value = utf8(v.toString());
            break;
        case QMetaType::Bool:
            value = v.toBool();
            break;
        case QMetaType::Double:
            value = v.toDouble();
            break;
        case QMetaType::LongLong:
            value = std::int64_t(v.toLongLong());
            break;
        default:
            continue; // the store holds nothing else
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
    const std::shared_ptr<AppContext> ctx = m_ctx;
    std::shared_ptr<PreferencesStore> prefs = ctx->prefs;
    std::shared_ptr<Clock> clock = ctx->clock;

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
    if (m_baseUrl.isEmpty())
        co_return;
    QPointer<SyncService> self(this);
    const QString token = co_await AccessService::storedToken(ctx, m_baseUrl);
    if (self)
        m_token = token;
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

bool SyncService::storeValue(AppContext &ctx, const QString &key, const json &value)
{
    if (key == kReadMapKey) {
        // The reader's own record: only a read map is taken, and only into
        // the local one, section by section, the later time winning. A
        // server can add marks and move them later, never take one away.
        const std::optional<ReadMap> incoming =
            value.is_string() ? ReadMap::decode(QByteArray::fromStdString(value.get_ref<const std::string &>()))
                              : std::nullopt;
        if (!incoming) {
            qCDebug(lcSync).noquote()
                << "Pulled read_map is not a map of sections to times - not applied, the local one stays";
            return false;
        }
        qsizetype changed = 0;
        const Status saved = AccessService::changeReadMap(ctx, [&](ReadMap &local) {
            changed = local.mergeLater(*incoming);
            return changed > 0;
        });
        if (changed > 0)
            qCDebug(lcSync) << "Pulled read marks merged:" << changed << "sections added or moved later";
        return stored(saved, key);
    }
    PreferencesStore &prefs = *ctx.prefs;
    if (value.is_string()) {
        const std::string &s = value.get_ref<const std::string &>();
        return stored(prefs.setUtf8(key, QByteArray(s.data(), qsizetype(s.size()))), key);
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

Status SyncService::applyIncoming(const json &answer)
{
    PreferencesStore &prefs = *m_ctx->prefs;
    if (!answer.is_object())
        return Status::failure(QStringLiteral("answer is not a JSON object"));
    const auto entries = answer.find("entries");
    if (entries == answer.end() || !entries->is_array())
        return Status::failure(QStringLiteral("answer has no \"entries\" array"));
    int refused = 0;
    for (const json &entry : *entries) {
        const auto key = entry.is_object() ? entry.find("key") : entry.end();
        if (!entry.is_object() || key == entry.end() || !key->is_string())
            return Status::failure(QStringLiteral("an entry has no text \"key\""));
        const QString name = QString::fromStdString(key->get<std::string>());
        // Only what the app sends comes back: the server address, the
        // device id override, the update settings and the prayers are the
        // reader's and never set from a sync.
        if (!isSelectedKey(name)) {
            if (++refused <= 5)
                qCDebug(lcSync).noquote() << "Pulled entry for" << name << "ignored: not a synced key";
            continue;
        }
        const auto value = entry.find("value");
        if (value == entry.end())
            continue; // as a null value: skipped
        (void)storeValue(*m_ctx, name, *value);
    }
    if (refused > 5)
        qCDebug(lcSync) << "Pulled entries ignored in all (not synced keys):" << refused;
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
    // The request may outlive this owner (a test's next case, the app's end):
    // nothing of it is touched once it is gone.
    QPointer<SyncService> self(this);
    const Platform p = Platform::of(*m_ctx);
    const Outgoing out = collect(p, m_deviceId);
    const HttpHeaders headers{{QByteArray("Authorization"), s->authorization}};

    const HttpResponse r = co_await p.http->postJson(QUrl(s->baseUrl + kMergePath), compact(out.body), headers,
                                                     p.timeoutMs, p.maxBodyBytes);
    if (!self)
        co_return MergeResult::failure(QStringLiteral("ended"));
    if (!r.transportOk()) {
        qCDebug(lcSync).noquote() << "Merge failed:" << r.error;
        co_return MergeResult::failure(r.error);
    }
    if (r.status != 200) {
        qCDebug(lcSync) << "Merge answered with status" << r.status;
        co_return MergeResult::success(std::nullopt);
    }
    Result<json> answer = co_await decodeAnswer(r.body, p.maxBodyBytes);
    if (!answer) {
        qCDebug(lcSync).noquote() << "Merge failed:" << answer.error();
        co_return MergeResult::failure(answer.error());
    }
    if (!self)
        co_return MergeResult::failure(QStringLiteral("ended"));
    const Status applied = applyIncoming(answer.value());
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
    QPointer<SyncService> self(this);
    const Platform p = Platform::of(*m_ctx);
    const Outgoing out = collect(p, m_deviceId);
    const HttpHeaders headers{{QByteArray("Authorization"), s->authorization}};

    if (out.hasEntries()) {
        // Whatever the server makes of the push, the pull still runs.
        const HttpResponse pushed = co_await p.http->postJson(QUrl(s->baseUrl + kPushPath), compact(out.body), headers,
                                                              p.timeoutMs, HttpClient::kDiscardBody);
        if (!pushed.isOk200())
            qCDebug(lcSync).noquote() << "Push not taken:"
                                      << (pushed.transportOk() ? QString::number(pushed.status) : pushed.error);
    }

    if (!self)
        co_return Status::failure(QStringLiteral("ended"));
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
    Result<json> answer = co_await decodeAnswer(r.body, p.maxBodyBytes);
    if (!answer) {
        qCDebug(lcSync).noquote() << "Pull failed:" << answer.error();
        co_return Status::failure(answer.error());
    }
    if (!self)
        co_return Status::failure(QStringLiteral("ended"));
    const Status applied = applyIncoming(answer.value());
    if (!applied)
        qCDebug(lcSync).noquote() << "Pull failed:" << applied.error();
    co_return applied;
}

QCoro::Task<void> SyncService::runStartupSequence()
{
    QPointer<SyncService> self(this);
    setState(State::Syncing);
    co_await init();
    if (!self)
        co_return;
    const MergeResult merged = co_await fullMerge();
    if (!self)
        co_return;
    if (!merged) {
        // the incremental sync runs only after a merge that did not fail
        setState(State::Failed);
        co_return;
    }
    const Status synced = co_await sync(); // a failure is already logged
    if (self)
        setState(synced ? State::Synced : State::Failed);
}

} // namespace pw
