#pragma once

#include "platform/result.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>
#include <memory>
#include <optional>

namespace pw {

struct AppContext;
class Clock;
class PreferencesStore;

// Copies selected preference entries ("read_map*", "bookmark*", "settings*")
// to the operator's server and applies what it sends back, so reading
// progress follows the reader across installations.
//
// What comes back is checked before it is applied: only entries of the synced
// keys are taken (never the server address, the update settings, the device
// id override or the prayers), and a pulled "read_map" is merged into the
// local one (the later time per section; never a mark less). A value of the
// wrong type for the read map is logged and the local one stays.
//
// Made by `main` (each test makes its own) over one platform context and
// loaded by `init` once per start; the splash gate's start sequence and a
// new pairing run it, and `state` says how the last run went. The three server
// calls have no time-out: a request that never completes leaves its operation
// pending and nothing else waits for it. Failures are never shown; they end
// the operation and are written to the "pathwend.sync" log.
class SyncService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
  public:
    enum class State
    {
        Idle,    // not run yet
        Syncing, // the start sequence is running
        Synced,  // the last run ended with the server's entries applied (or nothing to ask)
        Failed,  // the last run's merge or pull went wrong in transport or JSON
    };
    Q_ENUM(State)

    explicit SyncService(std::shared_ptr<AppContext> context, QObject *parent = nullptr);
    ~SyncService() override;

    State state() const { return m_state; }

    // Loads base URL ("api_base_url" only: no default), token (secure store
    // "auth_token"), sync device id (preferences "device_id", created as the
    // current milliseconds when absent or empty) and last sync time.
    QCoro::Task<void> init();

    // POST /api/v1/sync/merge with every selected entry, then applies the
    // answer. nullopt when idle (no base URL or token) or on a status other
    // than 200; a failure on a transport error or an answer that is not the
    // expected JSON (entries applied before the fault stay applied).
    using MergeResult = Result<std::optional<nlohmann::json>>;
    QCoro::Task<MergeResult> fullMerge();

    // Push (only when there are entries; its answer is ignored), then pull
    // ("?since=" the last server time once there is one) and apply. A failure
    // only for a pull that went wrong in transport or JSON.
    QCoro::Task<Status> sync();

    // The splash gate's sequence: init, fullMerge, and sync unless the merge
    // failed (a non-200 merge is not a failure).
    QCoro::Task<void> runStartupSequence();

    const QString &baseUrl() const { return m_baseUrl; }
    const QString &syncDeviceId() const { return m_deviceId; }
    const QString &lastSyncTime() const { return m_lastSyncTime; }
    bool hasToken() const { return !m_token.isEmpty(); }

    // ---- the wire format, public for tests ----

    // Whether a preference key travels with the sync.
    static bool isSelectedKey(const QString &key);
    // Local wall-clock time without zone: 2024-03-01T08:05:09.042, with three
    // more digits when the microseconds are not zero.
    static QString updatedAtText(const Clock &clock, qint64 usSinceEpoch);
    // {"device_id": ..., "entries": [{"key","value","updated_at"}...]} with the
    // selected keys in the store's order and their values in their own types.
    static nlohmann::ordered_json outgoingBody(const PreferencesStore &prefs, const Clock &clock,
                                               const QString &deviceId);

  Q_SIGNALS:
    void stateChanged();

  private:
    void setState(State state);

    struct Session
    {
        QString baseUrl;
        QByteArray authorization;
    };
    std::optional<Session> session() const;

    // Applies "entries" of the synced keys only and takes "server_time" of a
    // decoded answer. A pulled "read_map" is merged into the local one.
    Status applyIncoming(const nlohmann::json &answer);
    static bool storeValue(AppContext &ctx, const QString &key, const nlohmann::json &value);

    std::shared_ptr<AppContext> m_ctx;
    State m_state = State::Idle;

    QString m_baseUrl;
    QString m_token;
    QString m_deviceId;
    QString m_lastSyncTime;
};

} // namespace pw
