#include "access_service.h"

#include "protocol/api.h"
#include "protocol/pref_keys.h"
#include "platform/app_context.h"
#include "platform/bounded_json.h"
#include "platform/logging.h"
#include "progress/read_stats.h"

#include <QTimer>
#include <QUrl>
#include <QUuid>
#include <algorithm>
#include <coroutine>
#include <nlohmann/json.hpp>
#include <vector>

namespace pw {

namespace {

const QString kOverrideKey = QLatin1String(keys::kDeviceIdOverride);
const QString kDeviceIdKey = QLatin1String(keys::kDeviceId);
const QString kTokenKey = QLatin1String(keys::kAuthToken);
// The address that issued the stored token.
const QString kTokenBaseKey = QLatin1String(keys::kAuthTokenApiBase);
constexpr qsizetype kMaxTokenBytes = 4096;

int g_pendingReports = 0;
const QString kApiBaseKey = QLatin1String(keys::kApiBaseUrl);
const QString kReadMapKey = QLatin1String(keys::kReadMap);
// Where an unreadable read map is kept before a new mark replaces it. The
// prefix keeps it out of the sync, which carries "read_map*", "bookmark*"
// and "settings*" keys.
const QString kKeptReadMapPrefix = QLatin1String(keys::kKeptReadMapPrefix);

const QString kLoginPaths[] = {QLatin1String(api::kDeviceLoginPath), QLatin1String(api::kDevLoginPath)};
const QString kReadReportPath = QLatin1String(api::kContentReadPath);

// One device-id creation at a time: on the first start the update check and
// the session refresh ask for the id together, and both must end up with
// the one id that was stored.
struct DeviceIdGate
{
    bool busy = false;
    std::vector<std::coroutine_handle<>> waiters;

    struct Wait
    {
        DeviceIdGate *gate;
        bool await_ready() const noexcept { return !gate->busy; }
        void await_suspend(std::coroutine_handle<> h) { gate->waiters.push_back(h); }
        void await_resume() const noexcept {}
    };

    void release()
    {
        busy = false;
        // Resumed from the event loop, not from inside the finishing call.
        for (auto h : std::exchange(waiters, {}))
            QTimer::singleShot(0, [h] { h.resume(); });
    }
};

DeviceIdGate &deviceIdGate()
{
    static DeviceIdGate gate;
    return gate;
}

QByteArray compact(const nlohmann::ordered_json &j)
{
    const std::string s = j.dump();
    return QByteArray(s.data(), qsizetype(s.size()));
}

// The stored map, and whether a value is stored that cannot be read.
ReadMap decodeStored(const PreferencesStore &prefs, bool *unreadable)
{
    *unreadable = false;
    if (const auto text = prefs.getUtf8(kReadMapKey)) {
        if (auto map = ReadMap::decode(*text))
            return std::move(*map);
        *unreadable = true;
    } else {
        *unreadable = prefs.contains(kReadMapKey); // a value of another type
    }
    return {};
}

} // namespace

// ---- identity and session ----

QString AccessService::defaultApiBase() { return QStringLiteral(PATHWEND_DEFAULT_API_BASE); }

QCoro::Task<Result<QString>> AccessService::getDeviceId() { return getDeviceId(AppContext::currentShared()); }

QCoro::Task<Result<QString>> AccessService::getDeviceId(std::shared_ptr<AppContext> ctx)
{
    {
        const auto override = ctx->prefs->getString(kOverrideKey);
        if (override && !override->isEmpty())
            co_return Result<QString>::success(*override);
    }

    DeviceIdGate &gate = deviceIdGate();
    while (gate.busy)
        co_await DeviceIdGate::Wait{&gate};
    gate.busy = true;
    struct Release
    {
        DeviceIdGate &g;
        ~Release() { g.release(); }
    } release{gate};

    std::shared_ptr<SecureStore> secure = ctx->secure;
    const auto stored = co_await secure->read(kDeviceIdKey);
    if (!stored) {
        // Not knowing is not "absent": a new id would make a second reader.
        qCDebug(lcProgress).noquote() << "Device id not readable:" << stored.error();
        co_return Result<QString>::failure(stored.error());
    }
    if (stored.value() && !stored.value()->isEmpty())
        co_return Result<QString>::success(*stored.value());

    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    const Status written = co_await secure->write(kDeviceIdKey, id);
    if (!written) {
        qCDebug(lcProgress).noquote() << "Device id not stored:" << written.error();
        co_return Result<QString>::failure(QStringLiteral("the device id could not be stored: ") + written.error());
    }
    co_return Result<QString>::success(id);
}

QCoro::Task<QString> AccessService::getApiBase() { co_return apiBaseIn(AppContext::current()); }

QCoro::Task<QString> AccessService::getApiBase(std::shared_ptr<AppContext> ctx) { co_return apiBaseIn(*ctx); }

QString AccessService::apiBaseIn(const AppContext &ctx)
{
    // A value of another type than text (only a sync could write one) counts
    // as no address stored.
    const auto stored = ctx.prefs->getString(kApiBaseKey);
    return stored ? *stored : defaultApiBase();
}

bool AccessService::isAcceptableToken(const QString &token)
{
    if (token.isEmpty() || token.size() > kMaxTokenBytes)
        return false;
    // Visible ASCII only: anything else could end a header line or start another.
    return std::all_of(token.cbegin(), token.cend(), [](QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x7F; });
}

QCoro::Task<QString> AccessService::storedToken(QString apiBase)
{
    return storedToken(AppContext::currentShared(), std::move(apiBase));
}

QCoro::Task<QString> AccessService::storedToken(std::shared_ptr<AppContext> ctx, QString apiBase)
{
    std::shared_ptr<SecureStore> secure = ctx->secure;
    const auto storedRead = co_await secure->read(kTokenKey);
    if (!storedRead)
        co_return QString();
    QString token = storedRead.value().value_or(QString());
    if (!token.isEmpty()) {
        // A token is only for the address that issued it.
        const auto issuer = co_await secure->read(kTokenBaseKey);
        if (!issuer || issuer.value().value_or(QString()) != apiBase || !isAcceptableToken(token))
            token.clear();
    }
    co_return token;
}

QCoro::Task<std::optional<QString>> AccessService::_ensureToken(QString apiBase, bool force)
{
    return _ensureToken(AppContext::currentShared(), std::move(apiBase), force);
}

QCoro::Task<std::optional<QString>> AccessService::_ensureToken(std::shared_ptr<AppContext> ctx, QString apiBase,
                                                                bool force)
{
    std::shared_ptr<SecureStore> secure = ctx->secure;
    const auto storedRead = co_await secure->read(kTokenKey);
    if (!storedRead)
        co_return std::nullopt;
    const QString keptToken = co_await storedToken(ctx, apiBase);
    if (!keptToken.isEmpty() && !force)
        co_return keptToken;

    const Result<QString> deviceId = co_await getDeviceId(ctx);
    if (deviceId) {
        nlohmann::ordered_json body;
        body["userId"] = deviceId.value().toStdString();
        body["deviceId"] = deviceId.value().toStdString();
        const QByteArray bodyText = compact(body);

        std::optional<HttpResponse> ok;
        for (const QString &path : kLoginPaths) {
            std::shared_ptr<HttpClient> http = ctx->http;
            HttpResponse r = co_await http->postJson(QUrl(apiBase + path), bodyText, {},
                                                     ctx->httpSettings.deviceLoginMs, ctx->httpSettings.answerMaxBytes);
            if (r.isOk200()) {
                ok = std::move(r);
                break;
            }
        }
        if (ok) {
            const Result<nlohmann::json> parsed = BoundedJson::parse(ok->body, ctx->httpSettings.answerMaxBytes);
            const nlohmann::json doc = parsed ? parsed.value() : nlohmann::json();
            if (doc.is_object()) {
                const auto it = doc.find("token");
                if (it != doc.end() && it->is_string()) {
                    const QString token = QString::fromStdString(it->get<std::string>());
                    if (!isAcceptableToken(token)) {
                        qCDebug(lcProgress).noquote() << "Login answer refused: the token is not a plain header value";
                    } else {
                        // The address first: a token must never stand with another's address.
                        // (No co_await inside ?: here: g++ 12 destroys its result twice.)
                        Status saved = co_await secure->write(kTokenBaseKey, apiBase);
                        if (saved)
                            saved = co_await secure->write(kTokenKey, token);
                        if (saved)
                            co_return token;
                        qCDebug(lcProgress).noquote() << "Session token not stored:" << saved.error();
                    }
                }
            }
        }
    }
    if (keptToken.isEmpty())
        co_return std::nullopt;
    co_return keptToken;
}

QCoro::Task<void> AccessService::refreshSession() { return refreshSession(AppContext::currentShared()); }

QCoro::Task<void> AccessService::refreshSession(std::shared_ptr<AppContext> ctx)
{
    const QString base = apiBaseIn(*ctx);
    if (!base.isEmpty())
        (void)co_await _ensureToken(ctx, base, true);
}

// ---- read progress ----

ReadMap AccessService::readMapNow() { return readMapIn(*AppContext::current().prefs); }

ReadMap AccessService::readMapIn(const PreferencesStore &prefs)
{
    bool unreadable = false;
    return decodeStored(prefs, &unreadable);
}

QCoro::Task<ReadMap> AccessService::_readMap() { co_return readMapNow(); }

Status AccessService::changeReadMap(const std::function<bool(ReadMap &)> &change)
{
    return changeReadMap(AppContext::current(), change);
}

Status AccessService::changeReadMap(AppContext &ctx, const std::function<bool(ReadMap &)> &change)
{
    // Read, change and write with no wait in between, so a change can never
    // interleave with another writer of the map on the event loop.
    PreferencesStore &prefs = *ctx.prefs;
    bool unreadable = false;
    ReadMap map = decodeStored(prefs, &unreadable);
    if (!change(map))
        return Status::success();
    const qint64 now = ctx.clock->nowMs();
    if (unreadable) {
        QVariant stored = prefs.value(kReadMapKey);
        if (!stored.isValid()) // a value the store set aside: keep its JSON text
            stored = QString::fromUtf8(prefs.storedJson(kReadMapKey).value_or(QByteArray()));
        // Never let a new map silently wipe a history that only failed to parse.
        QString keep = kKeptReadMapPrefix + QString::number(now);
        for (int n = 2; prefs.contains(keep); ++n)
            keep = kKeptReadMapPrefix + QString::number(now) + QLatin1Char('_') + QString::number(n);
        const Status kept = prefs.setValue(keep, stored);
        if (!kept) {
            qCDebug(lcProgress).noquote() << "Read map not saved:" << kept.error();
            return kept;
        }
        qCDebug(lcProgress).noquote() << "Unreadable read map kept under" << keep << "before writing a new one";
    }
    const Status saved = prefs.setUtf8(kReadMapKey, map.encode());
    if (!saved)
        qCDebug(lcProgress).noquote() << "Read map not saved:" << saved.error();
    return saved;
}

QCoro::Task<Status> AccessService::_markReadLocal(QString stageId, QString sectionId)
{
    co_return markReadLocal(AppContext::current(), stageId, sectionId);
}

Status AccessService::markReadLocal(AppContext &ctx, const QString &stageId, const QString &sectionId)
{
    const qint64 now = ctx.clock->nowMs();
    const QString key = ReadMap::keyFor(stageId, sectionId);
    return changeReadMap(ctx, [&](ReadMap &map) {
        map.mark(key, now);
        return true;
    });
}

int AccessService::pendingReports() { return g_pendingReports; }

QCoro::Task<void> AccessService::_reportRead(QString apiBase, QString stageId, QString sectionId)
{
    return _reportRead(AppContext::currentShared(), std::move(apiBase), std::move(stageId), std::move(sectionId));
}

QCoro::Task<void> AccessService::_reportRead(std::shared_ptr<AppContext> ctx, QString apiBase, QString stageId,
                                             QString sectionId)
{
    ++g_pendingReports;
    struct Done
    {
        ~Done() { --g_pendingReports; }
    } done;
    const std::optional<QString> token = co_await _ensureToken(ctx, apiBase);
    nlohmann::ordered_json body;
    body["stage"] = stageId.toStdString();
    body["section"] = sectionId.toStdString();
    HttpHeaders headers;
    if (token)
        headers.append({"Authorization", "Bearer " + token->toUtf8()});
    std::shared_ptr<HttpClient> http = ctx->http;
    // The answer is not examined: the mark is already kept locally, and the
    // body is dropped as it arrives.
    (void)co_await http->postJson(QUrl(apiBase + kReadReportPath), compact(body), headers,
                                  ctx->httpSettings.sectionReportMs, HttpClient::kDiscardBody);
}

QCoro::Task<Status> AccessService::markRead(QString stageId, QString sectionId)
{
    const Status stored = co_await _markReadLocal(stageId, sectionId);
    if (stored) {
        auto report = reportInBackground(stageId, sectionId);
        Q_UNUSED(report);
    }
    co_return stored;
}

QCoro::Task<void> AccessService::reportInBackground(QString stageId, QString sectionId)
{
    return reportInBackground(AppContext::currentShared(), std::move(stageId), std::move(sectionId));
}

QCoro::Task<void> AccessService::reportInBackground(std::shared_ptr<AppContext> ctx, QString stageId, QString sectionId)
{
    const QString base = apiBaseIn(*ctx);
    if (!base.isEmpty()) {
        // Not awaited: the reader sees the mark now, and a slow or silent
        // server only delays the report. The task keeps itself alive until it ends.
        auto report = _reportRead(ctx, base, stageId, sectionId);
        Q_UNUSED(report);
    }
    co_return;
}

QCoro::Task<QSet<QString>> AccessService::readEverSections(QString stageId)
{
    const QString prefix = stageId + QLatin1Char('.');
    QSet<QString> out;
    const ReadMap map = readMapNow(); // kept alive for the loop
    for (const auto &e : map.entries()) {
        if (e.key.startsWith(prefix) && e.key.size() > prefix.size())
            out.insert(e.key.mid(prefix.size()));
    }
    co_return out;
}

QCoro::Task<bool> AccessService::_wasReadEver(QString stageId, QString sectionId)
{
    co_return readMapNow().contains(ReadMap::keyFor(stageId, sectionId));
}

QCoro::Task<LocalSnapshot> AccessService::localSnapshot() { co_return LocalSnapshot{readMapNow()}; }

QCoro::Task<int> AccessService::_weeklyReadCount()
{
    const qint64 now = AppContext::current().clock->nowMs();
    co_return weeklyReadCount(readMapNow(), now);
}

QCoro::Task<QVariantMap> AccessService::getWeeklyProgress()
{
    const int count = co_await _weeklyReadCount();
    co_return QVariantMap{{QStringLiteral("readCount"), count}};
}

} // namespace pw
