#include "private_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <unistd.h>
#endif

namespace pw::PrivateFile {

namespace {

constexpr auto kOwnerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr auto kOwnerFolder = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

std::filesystem::path fsPath(const QString &path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

} // namespace

QString saveCopyPrefix(const QString &fileName) { return QLatin1Char('.') + fileName + QStringLiteral(".pw-save-"); }

Status save(const QString &path, QByteArrayView bytes)
{
    const QFileInfo target(path);
    QTemporaryFile copy(target.absoluteDir().filePath(saveCopyPrefix(target.fileName()) + QStringLiteral("XXXXXX")));
    copy.setAutoRemove(true);
    if (!copy.open())
        return Status::failure(copy.errorString());
    // Before the first byte: the copy is never readable by others, even for a moment.
    if (!copy.setPermissions(kOwnerFile))
        return Status::failure(QStringLiteral("cannot make the copy private: ") + copy.errorString());
    // Every step is checked: a buffered write that failed (a full disk) must
    // never replace the old file with a short one.
    if (copy.write(bytes.data(), bytes.size()) != bytes.size() || !copy.flush())
        return Status::failure(copy.errorString());
#ifdef Q_OS_UNIX
    // A file system that cannot sync (EINVAL, ENOTSUP) is taken as it is;
    // any other failure means the bytes may not be on the disk.
    if (::fsync(copy.handle()) != 0 && errno != EINVAL && errno != ENOTSUP)
        return Status::failure(QStringLiteral("cannot sync ") + copy.fileName() + QStringLiteral(": ") +
                               QString::fromLocal8Bit(std::strerror(errno)));
#endif
    const QString copyPath = copy.fileName();
    copy.close();
    // rename() replaces the entry at `path` itself, a link included; the
    // library's form also replaces an existing file on Windows.
    std::error_code ec;
    std::filesystem::rename(fsPath(copyPath), fsPath(target.absoluteFilePath()), ec);
    if (ec)
        return Status::failure(QString::fromStdString(ec.message()));
    copy.setAutoRemove(false);
    return Status::success();
}

int removeStaleSaveCopies(const QString &path, const QDateTime &before)
{
    const QFileInfo target(path);
    const QDir dir = target.absoluteDir();
    const QString prefix = saveCopyPrefix(target.fileName());
    const QRegularExpression copyName(QStringLiteral("^%1[A-Za-z0-9]{6}$").arg(QRegularExpression::escape(prefix)));
    int removed = 0;
    const QStringList candidates =
        dir.entryList({prefix + QStringLiteral("??????")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : candidates) {
        if (!copyName.match(name).hasMatch())
            continue;
        const QFileInfo info(dir.filePath(name));
        if (info.lastModified().toUTC() < before && QFile::remove(info.filePath()))
            ++removed;
    }
    return removed;
}

bool restrictToOwner(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile())
        return true;
    const auto wider = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                       QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    if (!(info.permissions() & wider))
        return true;
    return QFile::setPermissions(path, kOwnerFile);
}

bool makePrivateFolder(const QString &dir)
{
    if (QFileInfo(dir).isDir())
        return true;
    if (!QDir().mkpath(dir))
        return false;
    return QFile::setPermissions(dir, kOwnerFolder);
}

} // namespace pw::PrivateFile
