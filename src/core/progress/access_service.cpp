#include "access_service.h"

#include "platform/app_context.h"
#include "progress/read_stats.h"

#include <QDebug>
#include <QTimer>
#include <QUrl>
#include <QUuid>
#include <coroutine>
#include <nlohmann/json.hpp>
#include <vector>

namespace pw {

namespace {

const QString kOverrideKey = QStringLiteral("device_id_override");
const QString kDeviceIdKey = QStringLiteral("device_id");
const QString kTokenKey = QStringLiteral("auth_token");
const QString kApiBaseKey = QStringLiteral("api_base_url");
const QString kReadMapKey = QStringLiteral("read_map");
// Where an unreadable read map is kept before a new mark replaces it. The
// prefix keeps it out of the sync, which carries "read_map*", "bookmark*"
// and "settings*" keys.
const QString kKeptReadMapPrefix = QStringLiteral("kept_unreadable_read_map_");

const QString kLoginPaths[] = {QStringLiteral("/api/v1/auth/device-login"), QStringLiteral("/api/v1/auth/dev-login")};
const QString kReadReportPath = QStringLiteral("/api/v1/content/read");

// One device-id creation at a time: on the first start the update check and
// the session refresh ask for the id together, and both must end up with
// the one id that was stored.
struct DeviceIdGate {
    bool busy = false;
    std::vector<std::coroutine_handle<>> waiters;

    struct Wait {
        DeviceIdGate *gate;
        bool await_ready() const noexcept { return !gate->busy; }
        void await_suspend(std::coroutine_handle<> h) { gate->waiters.push_back(h); }
        void await_resume() const noexcept { }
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

QCoro::Task<QString> AccessService::getDeviceId()
{
    {
        const auto override = AppContext::current().prefs->getString(kOverrideKey);
        if (override && !override->isEmpty())
            co_return *override;
    }

    DeviceIdGate &gate = deviceIdGate();
    while (gate.busy)
        co_await DeviceIdGate::Wait{&gate};
    gate.busy = true;
    struct Release {
        DeviceIdGate &g;
        ~Release() { g.release(); }
    } release{gate};

    auto secure = AppContext::current().secure;
    const std::optional<QString> stored = co_await secure->read(kDeviceIdKey);
    if (stored && !stored->isEmpty())
        co_return *stored;

    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    if (!co_await secure->write(kDeviceIdKey, id))
        throw SecureStoreError("the device id could not be stored");
    co_return id;
}

QCoro::Task<QString> AccessService::getApiBase()
{
    // A value of another type than text (only a sync could write one) counts
    // as no address stored.
    const auto stored = AppContext::current().prefs->getString(kApiBaseKey);
    co_return stored ? *stored : defaultApiBase();
}

QCoro::Task<std::optional<QString>> AccessService::_ensureToken(QString apiBase, bool force)
{
    std::shared_ptr<SecureStore> secure = AppContext::current().secure;
    QString storedToken;
    try {
        storedToken = (co_await secure->read(kTokenKey)).value_or(QString());
    } catch (...) {
        co_return std::nullopt;
    }
    if (!storedToken.isEmpty() && !force)
        co_return storedToken;

    try {
        const QString deviceId = co_await getDeviceId();
        nlohmann::ordered_json body;
        body["userId"] = deviceId.toStdString();
        body["deviceId"] = deviceId.toStdString();
        const QByteArray bodyText = compact(body);

        std::optional<HttpResponse> ok;
        for (const QString &path : kLoginPaths) {
            // Re-read each time: the context may have been replaced during a wait.
            AppContext &ctx = AppContext::current();
            std::shared_ptr<HttpClient> http = ctx.http;
            HttpResponse r = co_await http->postJson(QUrl(apiBase + path), bodyText, {}, ctx.httpSettings.deviceLoginMs);
            if (r.isOk200()) {
                ok = std::move(r);
                break;
            }
        }
        if (ok) {
            const auto doc = nlohmann::json::parse(ok->body.constBegin(), ok->body.constEnd(), nullptr, false);
            if (doc.is_object()) {
                const auto it = doc.find("token");
                if (it != doc.end() && it->is_string()) {
                    const QString token = QString::fromStdString(it->get<std::string>());
                    if (co_await secure->write(kTokenKey, token))
                        co_return token;
                }
            }
        }
    } catch (...) {
        // Falls back to the stored token below.
    }
    if (storedToken.isEmpty())
        co_return std::nullopt;
    co_return storedToken;
}

QCoro::Task<void> AccessService::refreshSession()
{
    try {
        const QString base = co_await getApiBase();
        if (!base.isEmpty())
            co_await _ensureToken(base, true);
    } catch (...) {
    }
}

// ---- read progress ----

ReadMap AccessService::readMapNow()
{
    bool unreadable = false;
    return decodeStored(*AppContext::current().prefs, &unreadable);
}

QCoro::Task<ReadMap> AccessService::_readMap() { co_return readMapNow(); }

QCoro::Task<void> AccessService::_markReadLocal(QString stageId, QString sectionId)
{
    // Read, change and write with no wait in between, so a mark can never
    // interleave with another writer of the map on the event loop.
    AppContext &ctx = AppContext::current();
    PreferencesStore &prefs = *ctx.prefs;
    bool unreadable = false;
    ReadMap map = decodeStored(prefs, &unreadable);
    const qint64 now = ctx.clock->nowMs();
    if (unreadable) {
        const QVariant stored = prefs.value(kReadMapKey);
        // Never let a new mark silently wipe a history that only failed to parse.
        QString keep = kKeptReadMapPrefix + QString::number(now);
        for (int n = 2; prefs.contains(keep); ++n)
            keep = kKeptReadMapPrefix + QString::number(now) + QLatin1Char('_') + QString::number(n);
        prefs.setValue(keep, stored);
        qDebug().noquote() << "Unreadable read map kept under" << keep << "before writing a new one";
    }
    map.mark(ReadMap::keyFor(stageId, sectionId), now);
    prefs.setUtf8(kReadMapKey, map.encode());
    co_return;
}

QCoro::Task<void> AccessService::markRead(QString stageId, QString sectionId)
{
    co_await _markReadLocal(stageId, sectionId);
    try {
        const QString base = co_await getApiBase();
        if (base.isEmpty())
            co_return;
        const std::optional<QString> token = co_await _ensureToken(base);
        nlohmann::ordered_json body;
        body["stage"] = stageId.toStdString();
        body["section"] = sectionId.toStdString();
        HttpHeaders headers;
        if (token)
            headers.append({"Authorization", "Bearer " + token->toUtf8()});
        AppContext &ctx = AppContext::current();
        std::shared_ptr<HttpClient> http = ctx.http;
        // The answer is not examined: the mark is already kept locally.
        co_await http->postJson(QUrl(base + kReadReportPath), compact(body), headers, ctx.httpSettings.sectionReportMs);
    } catch (...) {
    }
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
