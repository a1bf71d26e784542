#include "platform/app_context.h"
#include "platform/logging.h"
#include "platform/settings_service.h"
#include "shell/app_fonts.h"
#include "shell/scene_graph.h"
#include "shell/navigation.h"
#include "update/update_service.h"

#include <QCoro/QCoroTask>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QFileInfo>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(PathwendPlugin)

namespace {

class DesktopUrlOpener final : public pw::UrlOpener {
protected:
    bool openChecked(const QUrl &url) override { return QDesktopServices::openUrl(url); }
};

struct Options {
    QString screenshot;
    int screenshotDelayMs = 6000;
    bool welcomeStay = false;
    QString open; // a tab or screen by name, once the main screen is shown
    QString now;  // a fixed local time instead of the system clock (checks by hand)
};

Options parseOptions(const QStringList &args)
{
    Options o;
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args.at(i);
        auto next = [&](QString &out) {
            if (i + 1 < args.size())
                out = args.at(++i);
        };
        if (a == QLatin1String("--screenshot")) {
            next(o.screenshot);
        } else if (a.startsWith(QLatin1String("--screenshot="))) {
            o.screenshot = a.mid(13);
        } else if (a == QLatin1String("--screenshot-delay")) {
            QString v;
            next(v);
            o.screenshotDelayMs = v.toInt();
        } else if (a.startsWith(QLatin1String("--screenshot-delay="))) {
            o.screenshotDelayMs = a.mid(19).toInt();
        } else if (a == QLatin1String("--now")) {
            next(o.now);
        } else if (a.startsWith(QLatin1String("--now="))) {
            o.now = a.mid(6);
        } else if (a == QLatin1String("--open")) {
            next(o.open);
        } else if (a.startsWith(QLatin1String("--open="))) {
            o.open = a.mid(7);
        } else if (a == QLatin1String("--welcome=stay") || a == QLatin1String("welcome=stay")) {
            o.welcomeStay = true;
        } else if (a == QLatin1String("--welcome") && i + 1 < args.size() && args.at(i + 1) == QLatin1String("stay")) {
            o.welcomeStay = true;
            ++i;
        }
    }
    return o;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("Pathwend"));
    QCoreApplication::setOrganizationName(QStringLiteral("Pathwend"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PATHWEND_VERSION));
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    pw::SceneGraph::apply();

    pw::AppFonts::install();

    const Options opts = parseOptions(app.arguments());
    const QString dataDir = pw::resolveDataDir(app.arguments());
    const pw::Status folder = pw::prepareDataDir(dataDir);

    auto ctx = std::make_shared<pw::AppContext>();
    ctx->dataDir = dataDir;
    ctx->prefs = std::make_shared<pw::PreferencesStore>(QDir(dataDir).filePath(QStringLiteral("preferences.json")));
    // Said once at start; the app runs on with what it has in memory.
    ctx->storageProblem = !folder ? folder.error() : ctx->prefs->unavailableReason();
    if (!ctx->storageProblem.isEmpty())
        qCWarning(lcApp).noquote() << "Reading progress and settings will not be saved:" << ctx->storageProblem;
    pw::KeychainSecureStore::Options secureOpts;
    secureOpts.fallbackFile = QDir(dataDir).filePath(QStringLiteral("secure-fallback.json"));
    ctx->secure = std::make_shared<pw::KeychainSecureStore>(secureOpts);
    ctx->http = std::make_shared<pw::HttpClient>();
    if (opts.now.isEmpty()) {
        ctx->clock = std::make_shared<pw::SystemClock>();
    } else {
        // A clock that stands at the given local time: Sundays, the day's
        // lamp and the week's count can be looked at on any day.
        const QDateTime at = QDateTime::fromString(opts.now, Qt::ISODate);
        if (!at.isValid()) {
            qCritical().noquote() << "--now: not a date and time such as 2026-12-20T10:00:" << opts.now;
            return 2;
        }
        ctx->clock = std::make_shared<pw::TestClock>(at.toMSecsSinceEpoch(), QTimeZone::systemTimeZone());
    }
    ctx->assets = std::make_shared<pw::AssetBundle>();
    ctx->launcher = std::make_shared<pw::SystemProcessLauncher>();
    ctx->urlOpener = std::make_shared<DesktopUrlOpener>();
    pw::AppContext::install(ctx);
    // A package still in the download folder belongs to an update that failed
    // or was abandoned (the installer removes the one it unpacks).
    if (const pw::Status cleared = pw::UpdateService::clearDownloads(); !cleared)
        qCWarning(lcApp).noquote() << "Update packages left in the download folder:" << cleared.error();

    // The stored theme is read before the first frame, so there is no flash
    // of the other theme.
    const bool dark = QCoro::waitFor(pw::SettingsService::loadDarkMode());

    if (!opts.open.isEmpty()) {
        if (!pw::Navigation::isTour(opts.open)) {
            qCritical().noquote() << "--open: no screen named" << opts.open;
            return 2;
        }
        pw::Navigation::instance()->setStartPath(opts.open);
    }

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.setInitialProperties({
        {QStringLiteral("initialDarkMode"), dark},
        {QStringLiteral("welcomeStay"), opts.welcomeStay},
    });
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreationFailed, &app,
                     [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Pathwend/qml/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;

    if (!opts.screenshot.isEmpty()) {
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
        QTimer::singleShot(opts.screenshotDelayMs, &app, [window, path = opts.screenshot] {
            const QImage image = window ? window->grabWindow() : QImage();
            // The format follows the file's suffix (PNG where it names none).
            const bool ok = !image.isNull() && image.save(path, QFileInfo(path).suffix().isEmpty() ? "PNG" : nullptr);
            if (!ok)
                qWarning().noquote() << "Could not save screenshot to" << path;
            QCoreApplication::exit(ok ? 0 : 2);
        });
    }
    return app.exec();
}
