#pragma once

#include "platform/result.h"
#include "protocol/read_map.h"

#include <QSet>
#include <QString>
#include <QVariantMap>
#include <QCoro/QCoroTask>
#include <functional>
#include <optional>

namespace pw {

struct AppContext;
class PreferencesStore;

// What the home page reads of the progress store in one go.
struct LocalSnapshot
{
    ReadMap readMap;
};

// Device identity, server base URL, session token and the read-progress store.
//
// Every operation reads its store afresh: nothing is cached, so a value
// replaced by the sync takes effect at the next call. All of it runs on the
// UI thread. The owners (`Session`, `ReadingProgress`) call the forms that
// take their context; the forms without one act on the process's installed
// context, for the stand-alone tools and tests.
//
// Members with a leading underscore are internal to the progress and session
// rules; they are public only because other screens' rules (the section
// screen's `_wasReadEver`) and the tests call them.
class AccessService
{
  public:
    // ---- identity and session ----

    // "device_id_override" when set (nothing else is read or written);
    // otherwise the id in the secure store, created once as a lower-case
    // version-4 UUID. Calls that overlap on the first start settle on one
    // stored id. A new id is made only when the store answers that it holds
    // none: a read that fails or times out is a failure, as is a new id that
    // cannot be stored, so the server never sees a second identity.
    static QCoro::Task<Result<QString>> getDeviceId();
    static QCoro::Task<Result<QString>> getDeviceId(std::shared_ptr<AppContext> ctx);

    // "api_base_url" as stored (empty text: offline), or the build's default
    // base URL when the key is absent.
    static QCoro::Task<QString> getApiBase();
    static QCoro::Task<QString> getApiBase(std::shared_ptr<AppContext> ctx);
    static QString apiBaseIn(const AppContext &ctx);
    static QString defaultApiBase();

    // The session token for `apiBase`. A token is kept together with the
    // address that issued it ("auth_token_api_base") and is only ever sent
    // back there: for another address it counts as none. Without `force` a
    // stored token is returned without contacting the server; otherwise (or
    // with none stored) the device logs in on "/api/v1/auth/device-login",
    // then "/api/v1/auth/dev-login". A token is taken only when it is visible
    // ASCII without spaces or control characters, at most 4 KB. Any failure
    // keeps and returns the stored token (nullopt when none).
    static QCoro::Task<std::optional<QString>> _ensureToken(QString apiBase, bool force = false);
    static QCoro::Task<std::optional<QString>> _ensureToken(std::shared_ptr<AppContext> ctx, QString apiBase,
                                                            bool force = false);
    // The stored token when `apiBase` issued it (and it is acceptable); empty
    // otherwise. Never contacts the server.
    static QCoro::Task<QString> storedToken(QString apiBase);
    static QCoro::Task<QString> storedToken(std::shared_ptr<AppContext> ctx, QString apiBase);
    // Whether `token` may be stored and sent in a header.
    static bool isAcceptableToken(const QString &token);

    // A forced login when a server is configured; nothing offline.
    static QCoro::Task<void> refreshSession();
    static QCoro::Task<void> refreshSession(std::shared_ptr<AppContext> ctx);

    // ---- read progress ----

    // Records the section as finished now and completes as soon as the mark
    // is stored, with the failure when it could not be. When a server is
    // configured the report then runs on in the background (its failures
    // are swallowed; the mark stays); nothing is reported for a mark that
    // was not stored.
    static QCoro::Task<Status> markRead(QString stageId, QString sectionId);
    static QCoro::Task<Status> _markReadLocal(QString stageId, QString sectionId);
    // The mark itself in the store of `ctx`, synchronously.
    static Status markReadLocal(AppContext &ctx, const QString &stageId, const QString &sectionId);
    // The server report of a stored mark when a server is configured; not
    // awaited by markRead (the mark is kept whatever the server says).
    static QCoro::Task<void> reportInBackground(QString stageId, QString sectionId);
    static QCoro::Task<void> reportInBackground(std::shared_ptr<AppContext> ctx, QString stageId, QString sectionId);
    // The one writer of "read_map": reads the stored map, lets `change` alter
    // it (answering whether it did) and writes it back at once. A stored map
    // that cannot be read is first kept aside under its own key, never lost.
    static Status changeReadMap(const std::function<bool(ReadMap &)> &change);
    static Status changeReadMap(AppContext &ctx, const std::function<bool(ReadMap &)> &change);
    // The server report of one mark; markRead starts it without waiting.
    static QCoro::Task<void> _reportRead(QString apiBase, QString stageId, QString sectionId);
    static QCoro::Task<void> _reportRead(std::shared_ptr<AppContext> ctx, QString apiBase, QString stageId,
                                         QString sectionId);
    // Reports started by markRead that have not finished yet.
    static int pendingReports();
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
    static ReadMap readMapIn(const PreferencesStore &prefs);
};

} // namespace pw
