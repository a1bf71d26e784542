/*
 * Deletes what the program can make again, treating its two folders differently: one goes whole,
 * the other loses only entries that match three name patterns. Because deletion is recursive,
 * clear() asks plausible() about each folder first. It carries on after a failure and gathers the
 * leftovers for the error.
 */
#include "cache_folders.h"

#include "platform/logging.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace pw {

namespace {

// Refuses a folder that is not clearly one of ours: empty, relative, the
// root or the home folder.
bool plausible(const QString &path)
{
    // A relative path would point to a different folder whenever the working directory changed.
    if (path.isEmpty() || QDir::isRelativePath(path))
        return false;
    // Cleaned first, so that a spelling such as "/home/x/../x/" still compares equal to the home
    // folder "/home/x".
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    return clean != QDir::rootPath() && clean != QDir::cleanPath(QDir::rootPath()) && clean != QDir::homePath() &&
           !QDir(clean).isRoot();
}

bool removeEntry(const QFileInfo &fi)
{
    // isDir() follows links, so a link to a folder needs the second test: the link itself is
    // removed and its target keeps its contents.
    if (fi.isDir() && !fi.isSymLink())
        return QDir(fi.absoluteFilePath()).removeRecursively();
    return QFile::remove(fi.absoluteFilePath());
}

} // namespace

QString CacheFolders::updateDownloadDir()
{
    // The one place this folder is named: the download writes here, the
    // start and "清除缓存" clear it.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    // The empty result is refused by plausible(), so clear() then skips this folder.
    if (base.isEmpty())
        return {};
    return QDir(base).filePath(QStringLiteral("pathwend-updates"));
}

CacheFolders CacheFolders::forThisProgram(const QString &updateDownloads)
{
    // The values fill the members in the order of their declaration.
    return {updateDownloads, QStandardPaths::writableLocation(QStandardPaths::CacheLocation)};
}

Status CacheFolders::clear() const
{
    QStringList left;
    // A folder that is refused or absent counts as nothing to do, not as a failure.
    if (plausible(updateDownloads) && QFileInfo::exists(updateDownloads)) {
        if (!QDir(updateDownloads).removeRecursively())
            left << updateDownloads;
    }
    if (plausible(qtCache)) {
        const QFileInfoList entries = QDir(qtCache).entryInfoList(
            {QStringLiteral("qmlcache"), QStringLiteral("qtpipelinecache-*"), QStringLiteral("qtshadercache-*")},
            QDir::Dirs | QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo &fi : entries) {
            if (!removeEntry(fi))
                left << fi.absoluteFilePath();
        }
    }
    if (left.isEmpty())
        return Status::success();
    qCDebug(lcPlatform).noquote() << "Cache entries not removed:" << left.join(QStringLiteral(", "));
    return Status::failure(QStringLiteral("not removed: ") + left.join(QStringLiteral(", ")));
}

} // namespace pw
