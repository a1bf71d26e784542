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
class SlowSecureStore final : public SecureStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        ++reads;
        co_await QCoro::sleepFor(30ms);
        auto it = values.constFind(key);
        co_return it == values.constEnd() ? std::nullopt : std::optional<QString>(*it);
    }
    QCoro::Task<bool> write(QString key, QString value) override
    {
        ++writes;
        co_await QCoro::sleepFor(30ms);
        if (failWrites)
            co_return false;
        values.insert(key, value);
        co_return true;
    }
    QCoro::Task<bool> remove(QString key) override
    {
        values.remove(key);
        co_return true;
    }
    QHash<QString, QString> values;
    int reads = 0;
    int writes = 0;
    bool failWrites = false;
};

const QRegularExpression kUuidV4(
    QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));

} // namespace

class TestAccessIdentity : public QObject {
    Q_OBJECT
private:
    std::shared_ptr<AppContext> m_ctx;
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
        m_ctx->prefs->setString("device_id_override", "my-test-device");
        m_secure->values.insert("device_id", "0b6c1f9e-7d7a-4a53-9a55-2f0d3d1f4c11");
        QCOMPARE(QCoro::waitFor(AccessService::getDeviceId()), QStringLiteral("my-test-device"));
        QCOMPARE(m_secure->reads, 0);
        QCOMPARE(m_secure->writes, 0);
    }

    void createdOnceAndStable_data()
    {
        QTest::addColumn<QVariant>("override");
        QTest::newRow("no override") << QVariant();
        QTest::newRow("empty override is ignored") << QVariant(QString());
    }
    void createdOnceAndStable()
    {
        QFETCH(QVariant, override);
        if (override.isValid())
            m_ctx->prefs->setValue("device_id_override", override);
        const QString first = QCoro::waitFor(AccessService::getDeviceId());
        QVERIFY2(kUuidV4.match(first).hasMatch(), qPrintable(first));
        QCOMPARE(m_secure->values.value("device_id"), first);
        QCOMPARE(m_secure->writes, 1);
        QCOMPARE(QCoro::waitFor(AccessService::getDeviceId()), first);
        QCOMPARE(m_secure->writes, 1);
        // Clearing the preferences (log-out) does not touch it.
        m_ctx->prefs->clear();
        QCOMPARE(QCoro::waitFor(AccessService::getDeviceId()), first);
    }

    void storedIdIsUsed()
    {
        m_secure->values.insert("device_id", "0b6c1f9e-7d7a-4a53-9a55-2f0d3d1f4c11");
        QCOMPARE(QCoro::waitFor(AccessService::getDeviceId()), QStringLiteral("0b6c1f9e-7d7a-4a53-9a55-2f0d3d1f4c11"));
        QCOMPARE(m_secure->writes, 0);
    }

    // The update check and the session refresh start together on the first run.
    void concurrentFirstCallsSettleOnOneId()
    {
        auto a = AccessService::getDeviceId();
        auto b = AccessService::getDeviceId();
        auto c = AccessService::getDeviceId();
        const QString ia = QCoro::waitFor(a);
        const QString ib = QCoro::waitFor(b);
        const QString ic = QCoro::waitFor(c);
        QCOMPARE(ib, ia);
        QCOMPARE(ic, ia);
        QCOMPARE(m_secure->writes, 1);
        QCOMPARE(m_secure->values.value("device_id"), ia);
    }

    void storeFailurePropagates()
    {
        m_secure->failWrites = true;
        // (QCoro::waitFor does not pass an exception on: catch it inside.)
        auto threw = []() -> QCoro::Task<bool> {
            try {
                co_await AccessService::getDeviceId();
            } catch (const SecureStoreError &) {
                co_return true;
            }
            co_return false;
        };
        QVERIFY(QCoro::waitFor(threw()));
        // The next caller is not blocked by the failed one.
        m_secure->failWrites = false;
        QVERIFY(kUuidV4.match(QCoro::waitFor(AccessService::getDeviceId())).hasMatch());
    }

    void apiBase_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("absent: the default server") << QVariant() << AccessService::defaultApiBase();
        QTest::newRow("empty: offline") << QVariant(QString()) << QString();
        QTest::newRow("stored, unchanged") << QVariant(QStringLiteral("http://10.0.0.2:8080")) << QStringLiteral("http://10.0.0.2:8080");
        QTest::newRow("trailing slash kept") << QVariant(QStringLiteral("https://a.example/")) << QStringLiteral("https://a.example/");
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
        QVERIFY(!AccessService::defaultApiBase().endsWith(QLatin1Char('/')));
    }
};

QTEST_GUILESS_MAIN(TestAccessIdentity)
#include "tst_access_identity.moc"
