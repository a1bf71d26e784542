#pragma once

#include "progress/read_map.h"

#include <QSet>
#include <QString>
#include <QVariantMap>
#include <QCoro/QCoroTask>
#include <optional>
#include <stdexcept>

namespace pw {

// The secure store could not keep a value that must persist (the device id).
class SecureStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What the home page reads of the progress store in one go.
struct LocalSnapshot {
    ReadMap readMap;
};

// Device identity, server base URL, session token and the read-progress store.
//
// Every operation reads its store afresh: nothing is cached, so a value
// replaced by the sync takes effect at the next call. All of it runs on the
// UI thread; the platform comes from AppContext::current().
//
// Members with a leading underscore are internal to the progress and session
// rules; they are public only because other screens' rules (the section
// screen's `_wasReadEver`) and the tests call them.
class AccessService {
public:
    // ---- identity and session ----

    // "device_id_override" when set (nothing else is read or written);
    // otherwise the id in the secure store, created once as a lower-case
    // version-4 UUID. Calls that overlap on the first start settle on one
    // stored id. Throws SecureStoreError when a new id cannot be stored.
    static QCoro::Task<QString> getDeviceId();

    // "api_base_url" as stored (empty text: offline), or the build's default
    // base URL when the key is absent.
    static QCoro::Task<QString> getApiBase();
    static QString defaultApiBase();

    // The session token. Without `force` a stored token is returned without
    // contacting the server; otherwise (or with none stored) the device logs
    // in on "/api/v1/auth/device-login", then "/api/v1/auth/dev-login". Any
    // failure keeps and returns the stored token (nullopt when none). Never throws.
    static QCoro::Task<std::optional<QString>> _ensureToken(QString apiBase, bool force = false);

    // A forced login when a server is configured; nothing offline. Never throws.
    static QCoro::Task<void> refreshSession();

    // ---- read progress ----

    // Records the section as finished now, then reports it to the server when
    // one is configured. Server failures are swallowed; the mark stays.
    static QCoro::Task<void> markRead(QString stageId, QString sectionId);
    static QCoro::Task<void> _markReadLocal(QString stageId, QString sectionId);
    // The stored map; empty when absent or unreadable.
    static QCoro::Task<ReadMap> _readMap();
    // Section ids of the stage that carry a mark.
    static QCoro::Task<QSet<QString>> readEverSections(QString stageId);
    static QCoro::Task<bool> _wasReadEver(QString stageId, QString sectionId);
    static QCoro::Task<LocalSnapshot> localSnapshot();
    // {"readCount": marks of the last 604,800,000 ms}
    static QCoro::Task<QVariantMap> getWeeklyProgress();
    static QCoro::Task<int> _weeklyReadCount();

    // The synchronous core of _readMap (no waits), for callers already on the loop.
    static ReadMap readMapNow();
};

} // namespace pw
