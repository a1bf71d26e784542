#include "painters/emoji_images.h"
#include "platform/app_context.h"
#include "platform/logging.h"
#include "progress/progress_archive.h"
#include "shell/app_fonts.h"
#include "shell/scene_graph.h"
#include "shell/navigation.h"
#include "shell/services.h"
#include "shell/window_placement.h"
#include "update/update_files.h"

#include <QCoro/QCoroTask>
#include <QCommandLineParser>
#include <algorithm>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QFileInfo>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <cstdio>
#include <optional>
#include <variant>

Q_IMPORT_QML_PLUGIN(PathwendPlugin)

namespace {

class DesktopUrlOpener final : public pw::UrlOpener
{
  protected:
    bool openChecked(const QUrl &url) override { return QDesktopServices::openUrl(url); }
};

struct Options
{
    QString screenshot;
    int screenshotDelayMs = 6000;
    bool welcomeStay = false;
    QString open; // a tab or screen by name, once the main screen is shown
    QString now;  // a fixed local time instead of the system clock (checks by hand)
    QString exportProgress;
    QString importProgress;
};

// Every option of the program, for both the windowed run and the ones without
// a window (--help, --version, the progress file). Qt's own options (-platform,
// -style, ...) are taken off the arguments by QGuiApplication before these
// are read.
void describeOptions(QCommandLineParser &p)
{
    p.setApplicationDescription(QStringLiteral("Pathwend: a reading companion for the small-group handbook."));
    // -platform and the like are words, not bundles of one-letter options.
    p.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    p.addHelpOption();
    p.addVersionOption();
    p.addOptions({
        {QStringLiteral("data-dir"), QStringLiteral("Keep preferences in DIR (also $PATHWEND_DATA_DIR)."),
         QStringLiteral("DIR")},
        {QStringLiteral("welcome"), QStringLiteral("stay: the welcome screen waits for a tap."),
         QStringLiteral("stay")},
        {QStringLiteral("now"), QStringLiteral("Run with the clock standing at this local time (2026-12-20T10:00)."),
         QStringLiteral("TIME")},
        {QStringLiteral("screenshot"), QStringLiteral("Grab the window to FILE after the delay, then exit."),
         QStringLiteral("FILE")},
        {QStringLiteral("screenshot-delay"), QStringLiteral("Milliseconds before --screenshot grabs (default 6000)."),
         QStringLiteral("MS")},
        {QStringLiteral("open"),
         QStringLiteral("Open a tab or screen by name once the main screen shows (a comma list is a tour)."),
         QStringLiteral("NAME")},
        {QStringLiteral("export-progress"),
         QStringLiteral("Write the reading progress to FILE and exit, without a window."), QStringLiteral("FILE")},
        {QStringLiteral("import-progress"),
         QStringLiteral("Merge the reading progress of FILE and exit, without a window."), QStringLiteral("FILE")},
    });
    p.addPositionalArgument(QStringLiteral("welcome=stay"), QStringLiteral("The same as --welcome=stay."),
                            QStringLiteral("[welcome=stay]"));
}

// The options of `args`, or the reason they are refused.
std::variant<Options, QString> parseOptions(QCommandLineParser &p, const QStringList &args)
{
    if (!p.parse(args))
        return p.errorText();
    Options o;
    o.screenshot = p.value(QStringLiteral("screenshot"));
    if (p.isSet(QStringLiteral("screenshot-delay"))) {
        bool ok = false;
        o.screenshotDelayMs = p.value(QStringLiteral("screenshot-delay")).toInt(&ok);
        if (!ok || o.screenshotDelayMs < 0)
            return QStringLiteral("--screenshot-delay: not a number of milliseconds: ") +
                   p.value(QStringLiteral("screenshot-delay"));
    }
    o.now = p.value(QStringLiteral("now"));
    o.open = p.value(QStringLiteral("open"));
    o.exportProgress = p.value(QStringLiteral("export-progress"));
    o.importProgress = p.value(QStringLiteral("import-progress"));
    if (p.isSet(QStringLiteral("welcome"))) {
        if (p.value(QStringLiteral("welcome")) != QLatin1String("stay"))
            return QStringLiteral("--welcome: the only value is stay");
        o.welcomeStay = true;
    }
    for (const QString &word : p.positionalArguments()) {
        if (word != QLatin1String("welcome=stay"))
            return QStringLiteral("Unexpected argument: ") + word;
        o.welcomeStay = true;
    }
    if (!o.exportProgress.isEmpty() && !o.importProgress.isEmpty())
        return QStringLiteral("--export-progress and --import-progress: one at a time");
    return o;
}

// Whether the arguments ask for a run without a window: --help, --version or
// the progress file (these work where there is no display).
bool windowless(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        for (const char *name : {"--export-progress", "--import-progress"})
            if (a == name || a.startsWith(QByteArray(name) + '='))
                return true;
        if (a == "--help" || a == "-h" || a == "--help-all" || a == "-?" || a == "--version" || a == "-v")
            return true;
    }
    return false;
}

// An option refused before a display is opened, so that a mistyped option is
// said (exit 2) even where no window could be shown. Qt's own options
// (-platform, -style, ...) are left for QGuiApplication; what follows them is
// checked once it has taken them off.
QString refusedBeforeDisplay(int argc, char *argv[])
{
    static const QStringList qtOptions = {QStringLiteral("platform"),      QStringLiteral("platformpluginpath"),
                                          QStringLiteral("platformtheme"), QStringLiteral("plugin"),
                                          QStringLiteral("qmljsdebugger"), QStringLiteral("qwindowgeometry"),
                                          QStringLiteral("qwindowicon"),   QStringLiteral("qwindowtitle"),
                                          QStringLiteral("reverse"),       QStringLiteral("session"),
                                          QStringLiteral("display"),       QStringLiteral("geometry"),
                                          QStringLiteral("style"),         QStringLiteral("stylesheet"),
                                          QStringLiteral("name"),          QStringLiteral("title"),
                                          QStringLiteral("nograb"),        QStringLiteral("dograb"),
                                          QStringLiteral("visual"),        QStringLiteral("widgetcount")};
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser p;
    describeOptions(p);
    const auto parsed = parseOptions(p, args);
    const QString *why = std::get_if<QString>(&parsed);
    if (!why)
        return {};
    const QStringList unknown = p.unknownOptionNames();
    const bool onlyQt = !unknown.isEmpty() && std::all_of(unknown.begin(), unknown.end(), [](const QString &name) {
        return qtOptions.contains(name.section(QLatin1Char('='), 0, 0));
    });
    return onlyQt ? QString() : *why;
}

int fail(const QString &why, int code)
{
    std::fprintf(stderr, "pathwend: %s\n", why.toLocal8Bit().constData());
    return code;
}

// `--export-progress FILE` / `--import-progress FILE`: the reader's progress
// to or from a file, without a window (scripts and backups). Also --help and
// --version. The exit code.
int runWindowless(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    describeOptions(parser);
    const auto parsed = parseOptions(parser, app.arguments());
    if (const QString *why = std::get_if<QString>(&parsed))
        return fail(*why + QStringLiteral(" (see --help)"), 2);
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        std::printf("%s", parser.helpText().toLocal8Bit().constData());
        return 0;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        std::printf("pathwend %s\n", PATHWEND_VERSION);
        return 0;
    }
    const Options &opts = std::get<Options>(parsed);
    // One line on standard output (or the reason on standard error), no log lines beside it.
    QLoggingCategory::setFilterRules(QStringLiteral("pathwend.*.info=false\npathwend.*.debug=false"));
    const bool importing = !opts.importProgress.isEmpty();
    const QString path = importing ? opts.importProgress : opts.exportProgress;
    const QString dataDir = pw::resolveDataDir(app.arguments());
    // An import writes the preferences: their folder is made as the app makes it.
    if (const pw::Status folder = pw::prepareDataDir(dataDir); !folder && importing)
        return fail(QStringLiteral("the data folder cannot be written: ") + folder.error(), 1);
    auto ctx = std::make_shared<pw::AppContext>();
    ctx->dataDir = dataDir;
    ctx->prefs = std::make_shared<pw::PreferencesStore>(QDir(dataDir).filePath(QStringLiteral("preferences.json")));
    ctx->clock = std::make_shared<pw::SystemClock>();
    pw::AppContext::install(ctx);
    if (!importing) {
        const pw::Result<int> done = pw::ProgressArchive::exportToFile(*ctx, path);
        if (!done)
            return fail(done.error(), 1);
        std::printf("Exported %d read sections, the devotional counters and the prayers to %s\n", done.value(),
                    path.toLocal8Bit().constData());
        return 0;
    }
    if (!ctx->prefs->unavailableReason().isEmpty())
        return fail(QStringLiteral("preferences cannot be written: ") + ctx->prefs->unavailableReason(), 1);
    const pw::Result<pw::ImportReport> done = pw::ProgressArchive::importFromFile(*ctx, path);
    if (!done)
        return fail(done.error(), 1);
    std::printf("Imported %s: %d sections added, %d marks moved to a later time, %d prayers added\n",
                path.toLocal8Bit().constData(), done.value().sectionsAdded, done.value().marksUpdated,
                done.value().prayersAdded);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("Pathwend"));
    QCoreApplication::setOrganizationName(QStringLiteral("Pathwend"));
    QCoreApplication::setApplicationVersion(QStringLiteral(PATHWEND_VERSION));
    if (windowless(argc, argv))
        return runWindowless(argc, argv);
    if (const QString why = refusedBeforeDisplay(argc, argv); !why.isEmpty())
        return fail(why + QStringLiteral(" (see --help)"), 2);
    pw::AppFonts::chooseDefaultFaceAsForLatin();
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    describeOptions(parser);
    const auto parsed = parseOptions(parser, app.arguments());
    if (const QString *why = std::get_if<QString>(&parsed))
        return fail(*why + QStringLiteral(" (see --help)"), 2);
    const Options &opts = std::get<Options>(parsed);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    pw::SceneGraph::apply();

    pw::AppFonts::install();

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
    if (const pw::Status cleared = pw::UpdateFiles::clearDownloads(); !cleared)
        qCWarning(lcApp).noquote() << "Update packages left in the download folder:" << cleared.error();

    // The app's state owners, handed to the view models through the engine.
    pw::Services services(ctx);
    // The stored theme is read before the first frame, so there is no flash
    // of the other theme.
    const bool dark = QCoro::waitFor(services.settings()->loadDarkMode());

    if (!opts.open.isEmpty()) {
        if (!pw::Navigation::isTour(opts.open)) {
            qCritical().noquote() << "--open: no screen named" << opts.open;
            return 2;
        }
        pw::Navigation::instance()->setStartPath(opts.open);
    }

    QQmlApplicationEngine engine;
    pw::Services::registerWith(&engine, &services);
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    pw::EmojiImages::addProviderTo(engine);
    engine.setInitialProperties({
        {QStringLiteral("initialDarkMode"), dark},
        {QStringLiteral("welcomeStay"), opts.welcomeStay},
    });
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &app, [] { QCoreApplication::exit(1); },
        Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Pathwend/qml/Main.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;

    // Where the reader left the window; pictures (--screenshot) keep the
    // window's own size so that they compare run to run.
    std::unique_ptr<pw::WindowPlacement> placement;
    if (auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
        window && opts.screenshot.isEmpty()) {
        placement = std::make_unique<pw::WindowPlacement>(window, services.settings());
        placement->restore();
    }

    if (!opts.screenshot.isEmpty()) {
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
        QTimer::singleShot(opts.screenshotDelayMs, &app, [window, path = opts.screenshot] {
            const QImage image = window ? window->grabWindow() : QImage();
            // The format follows the file's suffix (PNG where it names none);
            // a folder that does not exist yet is made.
            const QFileInfo file(path);
            const bool ok = !image.isNull() && QDir().mkpath(file.absolutePath()) &&
                            image.save(path, file.suffix().isEmpty() ? "PNG" : nullptr);
            if (!ok)
                qWarning().noquote() << "Could not save screenshot to" << path;
            QCoreApplication::exit(ok ? 0 : 2);
        });
    }
    return app.exec();
}
