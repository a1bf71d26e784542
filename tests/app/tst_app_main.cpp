#include "content/asset_paths.h"
#include "wait_for.h"
#include "devotional/devotional_service.h"
#include "fake_server.h"
#include "models/app_root_model.h"
#include "models/home_page_model.h"
#include "models/main_screen_model.h"
#include "models/welcome_screen_model.h"
#include "painters/emoji_images.h"
#include "platform/app_context.h"
#include "shell/app_fonts.h"
#include "shell/scene_graph.h"
#include "shell/services.h"
#include "protocol/api.h"
#include "protocol/package_signature.h"
#include "protocol/pref_keys.h"
#include "update/update_service.h"
#include "update/update_files.h"

#include <QAccessible>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QFileInfo>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QQuickStyle>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>
#include <algorithm>
#include <QTest>

Q_IMPORT_QML_PLUGIN(PathwendPlugin)

// Hooks the screen tests use to reach the platform stand-ins.
class TestSupport : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString shotsDir READ shotsDir CONSTANT)
  public:
    // PATHWEND_SHOTS_DIR in the environment puts one run's pictures apart
    // (the run on OpenGL keeps its own beside the software one's).
    QString shotsDir() const
    {
        const QString dir = qEnvironmentVariable("PATHWEND_SHOTS_DIR", QStringLiteral(PATHWEND_SHOTS_DIR));
        QDir().mkpath(dir);
        return dir;
    }

    Q_INVOKABLE void resetContext()
    {
        m_server.reset();
        pw::UpdateSetup::current() = pw::UpdateSetup{};
        m_dir = std::make_unique<QTemporaryDir>();
        auto ctx = pw::AppContext::makeLocal(m_dir->path(), pw::AssetPaths::bundleRoot());
        install(ctx);
        m_services->setIndexLoader({});
    }
    // The state owners the screens of this run see, over the installed context.
    pw::Services *services() { return m_services.get(); }
    // A new process on the same data folder and asset bundle: the stores are
    // read again from disk; the clock keeps its time.
    Q_INVOKABLE void restartContext()
    {
        auto old = pw::AppContext::current();
        auto ctx = pw::AppContext::makeLocal(m_dir->path(), old.assets->root());
        ctx->clock = old.clock;
        install(ctx);
    }
    Q_INVOKABLE QVariant preference(const QString &key) const { return pw::AppContext::current().prefs->value(key); }
    // A file in this test's data folder, as the file dialog gives it.
    Q_INVOKABLE QUrl dataFileUrl(const QString &name) const { return QUrl::fromLocalFile(m_dir->filePath(name)); }
    // What a screen reader is told of `item`, through QAccessible.
    Q_INVOKABLE QString accessibleName(QObject *item) const
    {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
        return iface ? iface->text(QAccessible::Name) : QString();
    }
    Q_INVOKABLE int accessibleRole(QObject *item) const
    {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
        return iface ? int(iface->role()) : -1;
    }
    Q_INVOKABLE bool accessibleChecked(QObject *item) const
    {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(item);
        return iface && iface->state().checked;
    }
    Q_INVOKABLE void setSecureFailWrites(bool fail) { memory()->failWrites = fail; }
    Q_INVOKABLE QString secureValue(const QString &key) { return memory()->values.value(key); }
    Q_INVOKABLE int secureWriteCount() { return memory()->writeCount; }
    Q_INVOKABLE int mainScreenStartCount() const { return pw::MainScreenModel::startCount(); }
    Q_INVOKABLE bool setPreference(const QString &key, const QVariant &value)
    {
        const pw::Status stored = pw::AppContext::current().prefs->setValue(key, value);
        if (!stored)
            qWarning().noquote() << stored.error();
        return stored.ok();
    }
    // Pins the clock of the installed context (milliseconds since 1970).
    Q_INVOKABLE void setNow(double ms)
    {
        static_cast<pw::TestClock *>(pw::AppContext::current().clock.get())->setNowMs(qint64(ms));
    }
    // Holds the welcome screen's entrance clock (and with it the road and the
    // hint) at `ms`, screens already shown included; a negative time frees it.
    Q_INVOKABLE void pinWelcomeClock(double ms) { pw::WelcomeScreenModel::pinClock(ms); }
    // A fresh context whose asset bundle is a folder holding only `files`
    // (asset path such as "assets/data/preface.json" -> text).
    Q_INVOKABLE void useAssets(const QVariantMap &files)
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_assets = std::make_unique<QTemporaryDir>();
        for (auto it = files.constBegin(); it != files.constEnd(); ++it) {
            const QString path = m_assets->filePath(QString(it.key()).remove(QRegularExpression("^assets/")));
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile f(path);
            if (f.open(QIODevice::WriteOnly))
                f.write(it.value().toString().toUtf8());
        }
        install(pw::AppContext::makeLocal(m_dir->path(), m_assets->path()));
    }

    // The table of contents the screens look stages up in, in place of the
    // bundled one (the stage files stay the bundled ones).
    Q_INVOKABLE void useIndex(const QVariantMap &index)
    {
        m_services->setIndexLoader([index] { return fixedIndex(index); });
    }

    // ---- the update dialogs ----

    // An offered update: "versionName", "releaseNotes", "force",
    // "downloadUrl", "sha256".
    Q_INVOKABLE pw::UpdateInfo updateInfo(const QVariantMap &m) const
    {
        pw::UpdateInfo::Fields f;
        f.available = true;
        f.force = m.value(QStringLiteral("force")).toBool();
        f.versionName = m.value(QStringLiteral("versionName")).toString();
        f.versionCode = 30;
        f.releaseNotes = m.value(QStringLiteral("releaseNotes")).toString();
        f.downloadUrl = m.value(QStringLiteral("downloadUrl")).toString();
        f.sha256 = m.value(QStringLiteral("sha256")).toString();
        return pw::UpdateInfo(std::move(f));
    }
    // An HTTPS test server with a package at "/dl/pathwend-30.zip" (sent in
    // pieces) and one at "/dl/slow.zip" that stops after its first half. The
    // installed context trusts it; packages and the installer script go to
    // a temporary folder, and the launcher only records. Returns the base URL.
    Q_INVOKABLE QString startUpdateServer()
    {
        m_server = std::make_unique<pw::test::FakeServer>(pw::test::FakeServer::Mode::Https);
        if (!m_server->start())
            return {};
        const QByteArray package = updatePackage();
        QList<QByteArray> pieces;
        for (int i = 0; i < 8; ++i)
            pieces.append(package.mid(i * package.size() / 8, package.size() / 8));
        m_server->setAnswer(QStringLiteral("/dl/pathwend-30.zip"),
                            pw::test::FakeServer::Answer::streamed(pieces, 30, true));
        m_server->setAnswer(QStringLiteral("/dl/slow.zip"),
                            pw::test::FakeServer::Answer::streamed(
                                {package.left(package.size() / 2), package.mid(package.size() / 2)}, 3600000, true));
        pw::AppContext::current().http->setSslConfiguration(pw::test::FakeServer::clientSslConfiguration());
        pw::UpdateSetup::current().programDir = m_dir->path();
        pw::UpdateSetup::current().downloadDir = m_dir->filePath(QStringLiteral("pathwend-updates"));
        return m_server->baseUrl();
    }
    // After startUpdateServer: the update check at start offers the package,
    // digest and signature announced, the program built with the matching
    // public key. `tampered`: the server then sends other bytes. The real
    // process launcher is installed (no PowerShell here: it fails at once).
    Q_INVOKABLE void offerSignedUpdate(bool tampered)
    {
        const auto keys = pw::PackageSignature::generateKeyPair();
        const QByteArray package = updatePackage();
        pw::PackageSignature::Stream signer;
        signer.addData(package.constData(), package.size());
        const QByteArray signature = signer.sign(keys.secretKey).toBase64();
        pw::UpdateSetup::current().publicKeyBase64 = keys.publicKey.toBase64();
        const QJsonObject latest{{QStringLiteral("version_name"), QStringLiteral("1.0.30")},
                                 {QStringLiteral("version_code"), 30},
                                 {QStringLiteral("download_url"), QStringLiteral("/dl/pathwend-30.zip")},
                                 {QStringLiteral("release_notes"), QStringLiteral("签名校验的更新包")},
                                 {QStringLiteral("sha256"), updatePackageSha256()},
                                 {QStringLiteral("signature"), QString::fromLatin1(signature)}};
        const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("update_available"), true},
                                                          {QStringLiteral("force"), false},
                                                          {QStringLiteral("latest"), latest}})
                                    .toJson(QJsonDocument::Compact);
        m_server->setAnswer(QStringLiteral("/api/v1/update/check"), pw::test::FakeServer::Answer::json(body));
        if (tampered) {
            QByteArray bad = package;
            bad[100] = 'x';
            QList<QByteArray> pieces;
            for (int i = 0; i < 8; ++i)
                pieces.append(bad.mid(i * bad.size() / 8, bad.size() / 8));
            m_server->setAnswer(QStringLiteral("/dl/pathwend-30.zip"),
                                pw::test::FakeServer::Answer::streamed(pieces, 30, true));
        }
        auto &ctx = pw::AppContext::current();
        pw::test::must(ctx.prefs->setString(QStringLiteral("api_base_url"), m_server->baseUrl()));
        pw::test::must(ctx.prefs->setString(QStringLiteral("update_frequency"), QStringLiteral("immediate")));
        ctx.launcher = std::make_shared<pw::SystemProcessLauncher>();
    }
    Q_INVOKABLE bool downloadedPackageExists() const
    {
        return QFileInfo::exists(QDir(pw::UpdateFiles::downloadDir()).filePath(QStringLiteral("pathwend-30.zip")));
    }
    Q_INVOKABLE bool installerScriptWritten() const
    {
        return QFileInfo::exists(QDir(m_dir->path()).filePath(QStringLiteral("updater.ps1")));
    }
    Q_INVOKABLE QString updatePackageSha256() const
    {
        return QString::fromLatin1(QCryptographicHash::hash(updatePackage(), QCryptographicHash::Sha256).toHex());
    }
    // Waits until `window` has come to rest: its picture alike in two polls
    // (layouts polished, transitions, fades and loaders done). Polled like
    // tryVerify, each poll after a drawn frame and a little more than an
    // animation tick (16 ms) after the last, so a running animation always
    // moves between two pictures. What a test waits for before it takes or
    // judges a picture, or checks that something did not happen. False if the
    // picture still changed after `timeoutMs`: an endless animation (a busy
    // spinner), where a test waits for its own state instead. The time-out is
    // generous: on OpenGL (llvmpipe) beside other work a window's first
    // frames and pictures took 2–3 s each.
    Q_INVOKABLE bool settle(QObject *window, int timeoutMs = 30000) const
    {
        auto *w = qobject_cast<QQuickWindow *>(window);
        if (!w)
            return false;
        constexpr int kPollMs = 20;
        const QDeadlineTimer deadline(timeoutMs);
        QImage last = w->grabWindow();
        while (!deadline.hasExpired()) {
            // update() asks every render loop for a full frame, changed or not.
            QSignalSpy drawn(w, &QQuickWindow::frameSwapped);
            w->update();
            if (!drawn.wait(int(std::max<qint64>(1, deadline.remainingTime()))))
                return false;
            QTest::qWait(kPollMs);
            QImage now = w->grabWindow();
            if (now == last)
                return true;
            last = std::move(now);
        }
        return false;
    }

    // The whole window as drawn, popups included.
    Q_INVOKABLE bool saveWindow(QObject *window, const QString &name) const
    {
        auto *w = qobject_cast<QQuickWindow *>(window);
        const QImage image = w ? w->grabWindow() : QImage();
        return !image.isNull() && image.save(shotsDir() + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    // Named parts of the picture `name`, written beside it for the
    // comparison of the two scene graphs' pictures: each {name, rect (in the
    // picture's pixels), picture (one of our own drawn pictures, compared
    // more strictly than the scene)}.
    Q_INVOKABLE bool saveRegions(const QString &name, const QVariantList &regions) const
    {
        QJsonObject out;
        for (const QVariant &v : regions) {
            const QVariantMap m = v.toMap();
            const QRectF r = m.value(QStringLiteral("rect")).toRectF();
            out.insert(m.value(QStringLiteral("name")).toString(),
                       QJsonObject{{QStringLiteral("rect"), QJsonArray{r.x(), r.y(), r.width(), r.height()}},
                                   {QStringLiteral("picture"), m.value(QStringLiteral("picture")).toBool()}});
        }
        QFile f(shotsDir() + QLatin1Char('/') + name + QStringLiteral(".regions.json"));
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(QJsonDocument(out).toJson()) > 0;
    }

    // A key pressed in another window than the test's own (the app's).
    Q_INVOKABLE void keyClick(QObject *window, int key) const
    {
        if (auto *w = qobject_cast<QWindow *>(window))
            QTest::keyClick(w, Qt::Key(key));
    }

    // A loopback HTTPS server whose update check answers `body` (status 200);
    // the installed context trusts it and its server address points at it.
    Q_INVOKABLE bool serveUpdateCheck(const QString &body)
    {
        m_server = std::make_unique<pw::test::FakeServer>(pw::test::FakeServer::Mode::Https);
        if (!m_server->start())
            return false;
        pw::AppContext::current().http->setSslConfiguration(pw::test::FakeServer::clientSslConfiguration());
        m_server->setAnswer(QStringLiteral("/api/v1/update/check"), pw::test::FakeServer::Answer::json(body.toUtf8()));
        return pw::AppContext::current().prefs->setString(QStringLiteral("api_base_url"), m_server->baseUrl()).ok();
    }
    // A loopback server that issues the pairing code "ABCDE-FGHJK" (10
    // minutes) and takes any code; the installed context points at it with a
    // session and a device id.
    Q_INVOKABLE bool servePairing()
    {
        m_server = std::make_unique<pw::test::FakeServer>();
        if (!m_server->start())
            return false;
        m_server->setAnswer(QLatin1String(pw::api::kPairCodePath),
                            pw::test::FakeServer::Answer::json(R"({"code":"ABCDE-FGHJK","expires_in":600})"));
        m_server->setAnswer(QLatin1String(pw::api::kPairPath),
                            pw::test::FakeServer::Answer::json(R"({"linked":true})"));
        auto *secure = memory();
        secure->values.insert(QLatin1String(pw::keys::kDeviceId),
                              QStringLiteral("0b6c1f9e-7d7a-4a53-9a55-2f0d3d1f4c11"));
        secure->values.insert(QLatin1String(pw::keys::kAuthToken), QStringLiteral("tok-1"));
        secure->values.insert(QLatin1String(pw::keys::kAuthTokenApiBase), m_server->baseUrl());
        return pw::AppContext::current()
            .prefs->setString(QLatin1String(pw::keys::kApiBaseUrl), m_server->baseUrl())
            .ok();
    }

    // The URLs handed to the (recording) browser opener so far.
    Q_INVOKABLE QStringList openedUrls()
    {
        QStringList out;
        for (const QUrl &u : static_cast<pw::RecordingUrlOpener *>(pw::AppContext::current().urlOpener.get())->opened)
            out << u.toString();
        return out;
    }

  private:
    // A new context, and new state owners over it.
    void install(const std::shared_ptr<pw::AppContext> &ctx)
    {
        pw::AppContext::install(ctx);
        if (m_services)
            m_services->reset(ctx);
        else
            m_services = std::make_unique<pw::Services>(ctx);
        pw::DevotionalService::clearCaches();
    }
    std::unique_ptr<pw::Services> m_services;
    // A table of contents written in a test as a JavaScript object.
    static QCoro::Task<pw::TableOfContents> fixedIndex(QVariantMap index)
    {
        co_return pw::TableOfContents::fromJson(QJsonObject::fromVariantMap(index));
    }

    static QByteArray updatePackage() { return QByteArray(512 * 1024, 'z'); }
    std::unique_ptr<pw::test::FakeServer> m_server;

    pw::MemorySecureStore *memory()
    {
        return static_cast<pw::MemorySecureStore *>(pw::AppContext::current().secure.get());
    }
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<QTemporaryDir> m_assets;
};

class Setup : public QObject
{
    Q_OBJECT
  public slots:
    void applicationAvailable()
    {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        // The scene graph the app would choose on this display.
        pw::SceneGraph::apply();
        pw::AppFonts::install(QStringLiteral(PATHWEND_FONT_DIR));
        m_support.resetContext();
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        pw::EmojiImages::addProviderTo(*engine);
        engine->rootContext()->setContextProperty(QStringLiteral("testSupport"), &m_support);
        pw::Services::registerWith(engine, m_support.services());
    }

  private:
    TestSupport m_support;
};

QUICK_TEST_MAIN_WITH_SETUP(pathwend_screens, Setup)

#include "tst_app_main.moc"
