/*
 * Checks how AccessService settles the device id and the server address. Before each test, init()
 * installs a fresh local context whose secure store is replaced by a slow, counting one, and the
 * static AccessService calls work on that installed context. The tests seed the store or the
 * preferences, wait for the answer, then compare it with what the store holds and how often it was
 * read or written. Those counts show whether an id was reused, created or left alone.
 */
#include "platform/app_context.h"
#include "progress/access_service.h"

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QRegularExpression>
#include <QTest>

using namespace pw;
using namespace std::chrono_literals;

namespace {

// A secure store that takes its time, as a real keychain does, so that two
// calls can overlap.
class SlowSecureStore final : public SecureStore
{
  public:
    QCoro::Task<ReadResult> read(QString key) override
    {
        // Counted before the pause, so the number covers calls that have started, including those
        // still waiting or about to fail.
        ++reads;
        co_await QCoro::sleepFor(30ms);
        // A failure is a different answer from success with nullopt, which says that the store was
        // read and holds no such key.
        if (!readFailure.isEmpty())
            co_return ReadResult::failure(readFailure);
        auto it = values.constFind(key);
        co_return ReadResult::success(it == values.constEnd() ? std::nullopt : std::optional<QString>(*it));
    }
    QCoro::Task<Status> write(QString key, QString value) override
    {
        ++writes;
        // The value lands only after the pause. Until then another reader still finds nothing,
        // which is the gap the concurrency test depends on.
        co_await QCoro::sleepFor(30ms);
        // A refused write leaves the old value in place but has already been counted.
        if (failWrites)
            co_return Status::failure(QStringLiteral("write refused"));
        values.insert(key, value);
        co_return Status::success();
    }
    QCoro::Task<Status> remove(QString key) override
    {
        values.remove(key);
        co_return Status::success();
    }
    QHash<QString, QString> values;
    int reads = 0;
    int writes = 0;
    bool failWrites = false;
    QString readFailure; // non-empty: every read fails with it (an error, a time-out)
};

// Accepts lower-case hex only, with 4 as the version digit and 8, 9, a or b as the variant digit,
// as a random UUID has them.
const QRegularExpression
    kUuidV4(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));

} // namespace

class TestAccessIdentity : public QObject
{
    Q_OBJECT
  private:
    std::shared_ptr<AppContext> m_ctx;
    // The same object as m_ctx->secure, kept under its concrete type so that tests can reach the
    // counters and failure switches.
    std::shared_ptr<SlowSecureStore> m_secure;

  private Q_SLOTS:
    void init()
    {
        m_ctx = AppContext::makeLocal();
        m_secure = std::make_shared<SlowSecureStore>();
        m_ctx->secure = m_secure;
        AppContext::install(m_ctx);
    }

    void overrideWinsAndLeavesSecureStoreAlone()
    {
        QVERIFY(m_ctx->prefs->setString("device_id_override", "my-test-device"));
        m_secure->values.insert("device_id", "0b6c1f9e-7d7a-4a53-9a55-2f0d3d1f4c11");
        QCOMPARE(QCoro::waitFor(AccessService::getDeviceId()).value(), QStringLiteral("my-test-device"));
        // The store does hold a different id here, so zero reads show that the override is settled
        // before the store is asked at all.
        QCOMPARE(m_secure->reads, 0);
        QCOMPARE(m_secure->writes, 0);
    }

    void createdOnceAndStable_data()
    {
        QTest::addColumn<QVariant>("override");
        QTest::newRow("no override") << QVariant();
        // A QVariant holding an empty string is still valid, so this row really stores an empty
        // override, while the row above stores nothing.
        QTest::newRow("empty override is ignored") << QVariant(QString());
    }
    void createdOnceAndStable()
    {
        QFETCH(QVariant, override);
        if (override.isValid())
            QVERIFY(m_ctx->prefs->setValue("device_id_override", override));
        const QString first = QCoro::waitFor(AccessService::getDeviceId()).value();
        QVERIFY2(kUuidV4.match(first).hasMatch(), qPrintable(first));
        QCOMPARE(m_secure->values.value("device_id"), first);
        QCOMPARE(m_secure->writes, 1);
        // The second call must find the id written by the first: the same text comes back and the
        // write count stays at 1.
        QCOMPARE(QCoro::waitFor(AccessService::getDeviceId()).value(), first);
        QCOMPARE(m_secure->writes, 1);
        // Clearing the preferences (log-out) does not touch it.
        QVERIFY(m_ctx->prefs->clear());
        QCOMPARE(QCoro::waitFor(AccessService::getDeviceId()).value(), first);
    }

    void storedIdIsUsed()
    {
        m_secure->values.insert("device_id", "0b6c1f9e-7d7a-4a53-9a55-2f0d3d1f4c11");
        QCOMPARE(QCoro::waitFor(AccessService::getDeviceId()).value(),
                 QStringLiteral("0b6c1f9e-7d7a-4a53-9a55-2f0d3d1f4c11"));
        QCOMPARE(m_secure->writes, 0);
    }

    // The update check and the session refresh start together on the first run.
    void concurrentFirstCallsSettleOnOneId()
    {
        // A QCoro task starts running when it is called, so all three calls are under way before
        // the first wait. If each worked alone, each would find no id after its 30 ms read and
        // write its own, giving three writes and three different ids.
        auto a = AccessService::getDeviceId();
        auto b = AccessService::getDeviceId();
        auto c = AccessService::getDeviceId();
        const QString ia = QCoro::waitFor(a).value();
        const QString ib = QCoro::waitFor(b).value();
        const QString ic = QCoro::waitFor(c).value();
        QCOMPARE(ib, ia);
        QCOMPARE(ic, ia);
        QCOMPARE(m_secure->writes, 1);
        QCOMPARE(m_secure->values.value("device_id"), ia);
    }

    void storeFailurePropagates()
    {
        // Nothing is stored yet, so an id has to be created and saved. When saving fails the
        // caller gets the error, not an id that would be lost on the next start.
        m_secure->failWrites = true;
        const auto failed = QCoro::waitFor(AccessService::getDeviceId());
        QVERIFY(!failed);
        QVERIFY(!failed.error().isEmpty());
        // The next caller is not blocked by the failed one.
        m_secure->failWrites = false;
        QVERIFY(kUuidV4.match(QCoro::waitFor(AccessService::getDeviceId()).value()).hasMatch());
    }

    // A store that cannot say what it holds is not an empty one: the stored
    // id must never be replaced by a new one, or the server sees a second reader.
    void unreadableStoreKeepsTheId_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("read error") << QStringLiteral("keychain read failed for device_id (error 7)");
        QTest::newRow("time-out") << QStringLiteral("keychain read timed out for device_id");
    }
    void unreadableStoreKeepsTheId()
    {
        QFETCH(QString, failure);
        const QString id = QStringLiteral("0b6c1f9e-7d7a-4a53-9a55-2f0d3d1f4c11");
        m_secure->values.insert("device_id", id);
        m_secure->readFailure = failure;
        const auto answer = QCoro::waitFor(AccessService::getDeviceId());
        QVERIFY(!answer);
        // The store's own message must arrive unchanged, so the caller can tell a read error from
        // a time-out.
        QCOMPARE(answer.error(), failure);
        QCOMPARE(m_secure->writes, 0);
        QCOMPARE(m_secure->values.value("device_id"), id);
        // Once the store answers again, the same id comes back.
        m_secure->readFailure.clear();
        QCOMPARE(QCoro::waitFor(AccessService::getDeviceId()).value(), id);
        QCOMPARE(m_secure->writes, 0);
    }

    void apiBase_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("expected");
        // An invalid QVariant means that the preference is not set at all, see the isValid() test
        // in apiBase().
        QTest::newRow("absent: the default server") << QVariant() << AccessService::defaultApiBase();
        // An empty address is a choice in its own right and must not fall back to the default as
        // an absent one does.
        QTest::newRow("empty: offline") << QVariant(QString()) << QString();
        QTest::newRow("stored, unchanged")
            << QVariant(QStringLiteral("http://10.0.0.2:8080")) << QStringLiteral("http://10.0.0.2:8080");
        QTest::newRow("trailing slash kept")
            << QVariant(QStringLiteral("https://a.example/")) << QStringLiteral("https://a.example/");
        // A number is not converted to the text "5"; a value of the wrong type counts as absent.
        QTest::newRow("not text: the default server") << QVariant(qint64(5)) << AccessService::defaultApiBase();
    }
    void apiBase()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, expected);
        if (stored.isValid())
            QVERIFY(m_ctx->prefs->setValue("api_base_url", stored));
        QCOMPARE(QCoro::waitFor(AccessService::getApiBase()), expected);
    }

    void defaultBaseIsHttps()
    {
        QVERIFY(AccessService::defaultApiBase().startsWith(QLatin1String("https://")));
        // Paths are appended to the base without adjusting slashes, so a slash at the end of the
        // default would be doubled in the request URL.
        QVERIFY(!AccessService::defaultApiBase().endsWith(QLatin1Char('/')));
    }
};

// No GUI is needed, but the store's timers need the event loop of the core application that this
// macro creates.
QTEST_GUILESS_MAIN(TestAccessIdentity)
#include "tst_access_identity.moc"
