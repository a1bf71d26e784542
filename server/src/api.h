#pragma once
// The HTTP API the app calls, plus account deletion, device pairing and the
// package download. Every handler answers from the database, or for pulls from
// a short-lived cache that this instance's own writes keep exact, so any
// number of instances can serve one PostgreSQL database (another instance's
// writes reach pulls within the cache's lifetime), and any number of workers
// in one instance: each worker thread asks for its own Store.

#include "http_server.h"
#include "pull_cache.h"
#include "report_writer.h"
#include "store.h"

#include <QString>

#include <functional>

struct ApiOptions
{
    QString publicUrl;   // sent as "server_api_base"; empty: null
    QString releasesDir; // packages served under /api/v1/update/package/
    qint64 tokenTtlMs = 30LL * 24 * 3600 * 1000;
    qint64 pairCodeTtlMs = 10LL * 60 * 1000;
    SyncLimits sync;
};

class Api
{
  public:
    // `storeForThread` gives the calling thread's Store (its own database connection).
    using StoreProvider = std::function<Store &()>;
    // With `reports`, section reports are written in groups by that writer;
    // with `pulls`, pulls are answered from that cache while it holds them.
    Api(StoreProvider storeForThread, ApiOptions options, ReportWriter *reports = nullptr, PullCache *pulls = nullptr)
        : storeForThread_(std::move(storeForThread)), options_(std::move(options)), reports_(reports), pulls_(pulls)
    {
    }

    [[nodiscard]] HttpResponse handle(const HttpRequest &request);

    // Where a release file is offered: under the public URL when one is set,
    // otherwise relative to the base URL the app used.
    [[nodiscard]] static QString packagePath(const QString &fileName);

  private:
    [[nodiscard]] HttpResponse handleOnce(const HttpRequest &request);
    [[nodiscard]] HttpResponse login(const HttpRequest &r);
    [[nodiscard]] HttpResponse contentRead(const HttpRequest &r, const Session &s);
    [[nodiscard]] HttpResponse syncWrite(const HttpRequest &r, const Session &s, bool wholeSet);
    [[nodiscard]] HttpResponse syncPush(const HttpRequest &r, const Session &s);
    [[nodiscard]] HttpResponse syncMerge(const HttpRequest &r, const Session &s);
    [[nodiscard]] HttpResponse syncPull(const HttpRequest &r);
    [[nodiscard]] HttpResponse updateCheck(const HttpRequest &r);
    [[nodiscard]] HttpResponse package(const HttpRequest &r, const QString &name);
    [[nodiscard]] HttpResponse accountDelete(const HttpRequest &r, const Session &s);
    [[nodiscard]] HttpResponse pairCode(const HttpRequest &r, const Session &s);
    [[nodiscard]] HttpResponse pair(const HttpRequest &r, const Session &s);
    // The account's whole set.
    [[nodiscard]] HttpResponse entriesAnswer(const QString &accountId);
    [[nodiscard]] static std::optional<QByteArray> bearer(const HttpRequest &r);

    // The session of the bearer token, or the 401/503 answer to send instead.
    // `fromPulls`: a session the pull cache holds will do.
    [[nodiscard]] std::optional<Session> session(const HttpRequest &r, HttpResponse *refusal, bool fromPulls = false);
    [[nodiscard]] HttpResponse unavailable();

    [[nodiscard]] Store &store() { return storeForThread_(); }

    StoreProvider storeForThread_;
    const ApiOptions options_;
    ReportWriter *const reports_;
    PullCache *const pulls_;
};
