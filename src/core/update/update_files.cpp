/*
 * Chooses the folder for downloaded packages, prepares and empties it, and judges names taken from
 * URLs. Preparing and clearing both start from downloadDir(), so they act on the same folder, and
 * neither works through a link. The name functions look at text alone and touch no disk:
 * _fileNameFromUrl() cuts out a candidate, which can still be empty or "..", so isSafeFileName()
 * has to accept it before it is joined to the folder.
 */
#include "update_files.h"

#include "platform/cache_folders.h"
#include "platform/logging.h"
#include "update/update_setup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace pw {

QString UpdateFiles::downloadDir()
{
    if (!UpdateSetup::current().downloadDir.isEmpty())
        return QDir::cleanPath(UpdateSetup::current().downloadDir);
    return CacheFolders::updateDownloadDir();
}

Status UpdateFiles::clearDownloads()
{
    const QString dir = downloadDir();
    const QFileInfo info(dir);
    // Nothing to clear counts as success, so a run without the folder is no error. A link is left
    // alone, because emptying it would delete files in the folder it points to.
    if (dir.isEmpty() || !info.exists() || info.isSymLink() || !info.isDir())
        return Status::success();
    QStringList left;
    const QFileInfoList entries =
        QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &fi : entries) {
        // Only a real folder is emptied recursively; a link to one goes to QFile::remove, so the
        // contents of its target are not walked. A failed entry is noted by name and the loop goes
        // on to the rest.
        const bool removed = fi.isDir() && !fi.isSymLink() ? QDir(fi.absoluteFilePath()).removeRecursively()
                                                           : QFile::remove(fi.absoluteFilePath());
        if (!removed)
            left << fi.fileName();
    }
    if (!entries.isEmpty())
        qCDebug(lcUpdate).noquote() << "Removed" << entries.size() - left.size()
                                    << "package(s) left by an earlier update";
    if (left.isEmpty())
        return Status::success();
    return Status::failure(QStringLiteral("not removed: ") + left.join(QStringLiteral(", ")));
}

Result<QString> UpdateFiles::_prepareDownloadDir()
{
    using R = Result<QString>;
    const QString dir = downloadDir();
    if (dir.isEmpty())
        return R::failure(QStringLiteral("no app-local data folder"));
    const QFileInfo info(dir);
    // Only the parents are made here. The last folder is left to mkdir below, which creates it
    // with the owner-only rights, so it never exists with wider default ones.
    if (!QDir().mkpath(info.absolutePath()))
        return R::failure(QStringLiteral("cannot create ") + info.absolutePath());
    constexpr auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    // A link could point the packages anywhere; only a real folder will do.
    if (info.isSymLink())
        return R::failure(dir + QStringLiteral(" is a link"));
    if (!info.exists()) {
        if (!QDir().mkdir(dir, ownerOnly))
            return R::failure(QStringLiteral("cannot create ") + dir);
    } else if (!info.isDir()) {
        return R::failure(dir + QStringLiteral(" is not a folder"));
    }
    // Also for a folder left by an older build with wider rights.
    if (!QFile::setPermissions(dir, ownerOnly))
        return R::failure(QStringLiteral("cannot restrict ") + dir);
    return R::success(dir);
}

QString UpdateFiles::_fileNameFromUrl(const QString &url)
{
    QString rest = url;
    // The query goes first, since it may hold slashes: "a/b.zip?x=1/2" gives "b.zip", where a
    // search for the last slash alone would give "2". Text without a slash is kept whole (-1 + 1 =
    // 0), and a trailing slash gives an empty name.
    const qsizetype cut = rest.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    if (cut >= 0)
        rest.truncate(cut);
    return rest.mid(rest.lastIndexOf(QLatin1Char('/')) + 1);
}

bool UpdateFiles::isSafeFileName(const QString &name)
{
    // ".." is refused anywhere in the name, so "a..b" fails too.
    if (name.isEmpty() || name == u"." || name.contains(QLatin1String("..")) || name.contains(QLatin1Char('/')) ||
        name.contains(QLatin1Char('\\')))
        return false;
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    // "C:name" is relative to the current folder of drive C on Windows.
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':') && name.at(0).unicode() < 0x80 && name.at(0).isLetter())
        return false;
    // Windows opens a device, not a file, for these names, with any extension.
    static const QRegularExpression device(QStringLiteral("^(CON|PRN|AUX|NUL|COM[0-9]|LPT[0-9])[ ]*(\\..*)?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    return !device.match(name).hasMatch();
}

} // namespace pw
