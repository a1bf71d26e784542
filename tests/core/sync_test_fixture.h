/*
 * Gives sync tests a complete client against a local server. setUp() runs first, because prefs(),
 * secure() and the sync helpers rest on what it creates. The server starts before the context is
 * built, since the context records the server's address both as a preference and beside its token.
 * Once installed, that context is what svc() looks up to build its SyncService, and startup() and
 * syncNow() run that service to completion.
 */
#pragma once

// What the sync tests share: a fake server, a context with a token for it and
// a clock standing at a fixed instant in Shanghai.

#include "fake_server.h"
#include "protocol/api.h"
#include "wait_for.h"
#include "platform/app_context.h"
#include "progress/access_service.h"
#include "protocol/read_map.h"
#include "sync/sync_service.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace pw;
using pw::test::FakeServer;
using Answer = FakeServer::Answer;
using ojson = nlohmann::ordered_json;

Q_DECLARE_METATYPE(FakeServer::Answer)

namespace sync_test {

const QString kMerge = QLatin1String(pw::api::kSyncMergePath);
const QString kPush = QLatin1String(pw::api::kSyncPushPath);
const QString kPull = QLatin1String(pw::api::kSyncPullPath);
const QByteArray kToken = "tok-123";

// 2025-12-15 10:00:00.000 in Shanghai (UTC+8).
const qint64 kT0 = 1765764000000;

// With exceptions switched off, malformed text gives a discarded value instead of throwing, so a
// caller can test it with is_discarded().
inline ojson parse(const QByteArray &b) { return ojson::parse(b.constBegin(), b.constEnd(), nullptr, false); }

// Both arguments are spliced in as raw JSON, so a text server time must bring its own quotes. The
// call answerWith("[]") gives {"entries":[],"server_time":"st-1"}.
inline QByteArray answerWith(const QByteArray &entries, const QByteArray &serverTime = "\"st-1\"")
{
    return "{\"entries\":" + entries + ",\"server_time\":" + serverTime + "}";
}

const Answer kEmptyOk = Answer::json(answerWith("[]"));

// QCoro::waitFor wants a default-constructible result; Result has none.
template <typename T> T await(QCoro::Task<T> task)
{
    std::optional<T> out;
    // The closure holds the references to out and task, so it has a name and stays alive until
    // waitFor has seen the coroutine finish.
    auto run = [&]() -> QCoro::Task<void> { out.emplace(co_await std::move(task)); };
    QCoro::waitFor(run());
    return std::move(*out);
}

} // namespace sync_test

using namespace sync_test;

class SyncTestFixture : public QObject
{
  protected:
    std::shared_ptr<AppContext> m_ctx;
    std::shared_ptr<TestClock> m_clock;
    std::unique_ptr<FakeServer> m_server;

    // Members are destroyed in reverse order, so the service goes before the server and the
    // context declared above it.
    std::unique_ptr<SyncService> m_sync;
    std::weak_ptr<AppContext> m_syncContext;

    // The sync of the installed context (one per context, as `main` makes one).
    SyncService &svc()
    {
        const std::shared_ptr<AppContext> ctx = AppContext::currentShared();
        // A newly installed context gets a new service, which destroys the previous one; a
        // reference kept from an earlier svc() call is then no longer valid.
        if (!m_sync || m_syncContext.lock() != ctx) {
            m_sync = std::make_unique<SyncService>(ctx);
            m_syncContext = ctx;
        }
        return *m_sync;
    }
    PreferencesStore &prefs() { return *m_ctx->prefs; }
    MemorySecureStore &secure() { return static_cast<MemorySecureStore &>(*m_ctx->secure); }

    std::shared_ptr<AppContext> makeContext(const QString &dataDir = {})
    {
        auto ctx = AppContext::makeLocal(dataDir);
        auto clock = std::make_shared<TestClock>(kT0, QTimeZone("Asia/Shanghai"));
        ctx->clock = clock;
        static_cast<MemorySecureStore &>(*ctx->secure).values.insert("auth_token", QString::fromUtf8(kToken));
        // The server that issued the token.
        static_cast<MemorySecureStore &>(*ctx->secure).values.insert("auth_token_api_base", m_server->baseUrl());
        pw::test::must(ctx->prefs->setString("api_base_url", m_server->baseUrl()));
        return ctx;
    }
    void startup() { QCoro::waitFor(svc().runStartupSequence()); }
    Status syncNow()
    {
        QCoro::waitFor(svc().init());
        return await(svc().sync());
    }
    void setReadMap(const QByteArray &json) { pw::test::must(prefs().setUtf8("read_map", json)); }
    QByteArray readMap() { return prefs().getUtf8("read_map").value_or(QByteArray()); }
    // The marker lets a comparison tell a missing key from a stored empty string.
    static QString text(PreferencesStore &p, const QString &key) { return p.getString(key).value_or("<absent>"); }
    QString text(const QString &key) { return text(prefs(), key); }

    // A started server and a context for it, installed.
    bool setUp()
    {
        m_server = std::make_unique<FakeServer>();
        if (!m_server->start())
            return false;
        m_ctx = makeContext();
        // This is the same object as the context's clock, so moving it moves the time the context
        // reports.
        m_clock = std::static_pointer_cast<TestClock>(m_ctx->clock);
        AppContext::install(m_ctx);
        return true;
    }
};
