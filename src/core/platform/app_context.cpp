/*
 * Keeps the process's installed context, builds a local one, and finds and checks the folder for
 * the reader's data. The installed context sits in one shared slot that install() replaces and the
 * current functions read, so install() has to come first. resolveDataDir() only works out a path;
 * prepareDataDir() is the step that touches the disk.
 */
#include "app_context.h"

#include "logging.h"
#include "private_file.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace pw {

namespace {
std::shared_ptr<AppContext> &slot()
{
    // Built on first use, so the order in which static objects are initialised does not matter.
    static std::shared_ptr<AppContext> ctx;
    return ctx;
}
} // namespace

AppContext &AppContext::current()
{
    Q_ASSERT_X(slot(), "AppContext::current", "no context installed");
    // The reference does not own the context; code that may still run after another install()
    // holds currentShared() instead, which keeps it alive.
    return *slot();
}

std::shared_ptr<AppContext> AppContext::currentShared()
{
    Q_ASSERT_X(slot(), "AppContext::currentShared", "no context installed");
    return slot();
}

bool AppContext::hasCurrent() { return bool(slot()); }

void AppContext::install(std::shared_ptr<AppContext> ctx) { slot() = std::move(ctx); }

std::shared_ptr<AppContext> AppContext::makeLocal(const QString &dataDir, const QString &assetsRoot)
{
    auto ctx = std::make_shared<AppContext>();
    ctx->dataDir = dataDir;
    // QDir of an empty string means the working directory, so without this test the preferences
    // file would land there.
    ctx->prefs = std::make_shared<PreferencesStore>(
        dataDir.isEmpty() ? QString() : QDir(dataDir).filePath(QStringLiteral("preferences.json")));
    ctx->secure = std::make_shared<MemorySecureStore>();
    ctx->http = std::make_shared<HttpClient>();
    // Starts at the real time and zone, but does not run on by itself.
    ctx->clock = std::make_shared<TestClock>(QDateTime::currentMSecsSinceEpoch(), QTimeZone::systemTimeZone());
    ctx->assets = std::make_shared<AssetBundle>(assetsRoot);
    ctx->launcher = std::make_shared<RecordingProcessLauncher>();
    ctx->urlOpener = std::make_shared<RecordingUrlOpener>();
    return ctx;
}

QString AppContext::storageNotice() const
{
    // The reason stored in storageProblem is not shown to the reader; here it only matters whether
    // there is one.
    return storageProblem.isEmpty() ? QString() : QStringLiteral("数据文件夹无法写入，本次的阅读记录和设置不会被保存");
}

Status prepareDataDir(const QString &dir)
{
    if (dir.isEmpty())
        return Status::failure(QStringLiteral("no data folder"));
    const QFileInfo info(dir);
    if (info.exists() && !info.isDir())
        return Status::failure(QStringLiteral("the data folder %1 is not a folder").arg(dir));
    // A folder made here holds reading history and prayers: the reader's
    // eyes only. So does the platform's own data folder, which is the app's
    // even when an older build made it open to all; a folder the reader
    // named that already exists keeps the rights it has.
    if (!PrivateFile::makePrivateFolder(dir))
        return Status::failure(QStringLiteral("the data folder %1 cannot be created").arg(dir));
    // A failure is only logged, because the folder may still be usable; the write below decides
    // that.
    if (QDir(dir) == QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)) &&
        !QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        qCDebug(lcPlatform).noquote() << "The data folder" << dir << "could not be made private to its owner";
    // Permissions say little (root, read-only mounts, full disks): write one.
    QTemporaryFile probe(QDir(dir).filePath(QStringLiteral(".write-probe-XXXXXX")));
    // The X's are replaced to make a unique name, and the object's destructor deletes the file on
    // every way out.
    if (!probe.open())
        return Status::failure(
            QStringLiteral("the data folder %1 cannot be written (%2)").arg(dir, probe.errorString()));
    // On a full disk the file may open and still take no data. flush() pushes the byte out of Qt's
    // buffer, so that such an error shows here.
    if (probe.write("1") != 1 || !probe.flush())
        return Status::failure(
            QStringLiteral("the data folder %1 cannot be written (%2)").arg(dir, probe.errorString()));
    return Status::success();
}

QString resolveDataDir(const QStringList &arguments)
{
    // Index 0 is the program's own name. The first usable option wins.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        // As the last argument it has no value and is passed over, leaving the choice to the later
        // sources.
        if (a == QLatin1String("--data-dir") && i + 1 < arguments.size())
            return QDir(arguments.at(i + 1)).absolutePath();
        // The prefix is 11 characters long: "--data-dir=/tmp/x" leaves "/tmp/x".
        if (a.startsWith(QLatin1String("--data-dir=")))
            return QDir(a.mid(11)).absolutePath();
    }
    const QString env = qEnvironmentVariable("PATHWEND_DATA_DIR");
    if (!env.isEmpty())
        return QDir(env).absolutePath();
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

} // namespace pw
