/*
 * Writes the built-in PowerShell script into the program folder and starts it detached, with that
 * folder and the package's path as its arguments. A step that fails is logged and ends in the same
 * failed attempt. Success means only that the script was started, not that the update is
 * installed.
 */
#include "installer_handoff.h"

#include "platform/app_context.h"
#include "platform/logging.h"
#include "update/installer_script.h"
#include "update/update_setup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace pw {

namespace {

QString msg(const char *utf8) { return QString::fromUtf8(utf8); }

} // namespace

UpdateAttempt InstallerHandoff::applyWindows(const AppContext &ctx, const QString &packageFile)
{
    const UpdateAttempt failed{false, msg(UpdateMessages::launcherFailed)};
    const QString programDir = UpdateSetup::current().programDir.isEmpty()
                                   ? QCoreApplication::applicationDirPath()
                                   : QDir::cleanPath(UpdateSetup::current().programDir);
    const QString script = QDir(programDir).filePath(QStringLiteral("updater.ps1"));

    // QSaveFile collects the text in a temporary file and replaces the target at commit, so a
    // failed write leaves an earlier script whole.
    QSaveFile out(script);
    if (!out.open(QIODevice::WriteOnly)) {
        qCDebug(lcUpdate).noquote() << "Installer not written:" << out.errorString();
        return failed;
    }
    // sizeof counts the array's closing zero byte, which must not reach the file.
    constexpr qsizetype size = sizeof kInstallerScript - 1;
    if (out.write(kInstallerScript, size) != size || !out.commit()) {
        qCDebug(lcUpdate).noquote() << "Installer not written:" << out.errorString();
        return failed;
    }

    // The package path is made absolute here, so it does not depend on the script's working
    // folder.
    const QStringList arguments{QStringLiteral("-ExecutionPolicy"),
                                QStringLiteral("Bypass"),
                                QStringLiteral("-File"),
                                QDir::toNativeSeparators(script),
                                QDir::toNativeSeparators(programDir),
                                QDir::toNativeSeparators(QFileInfo(packageFile).absoluteFilePath())};
    std::shared_ptr<ProcessLauncher> launcher = ctx.launcher;
    if (!launcher || !launcher->startDetached(QStringLiteral("powershell.exe"), arguments)) {
        qCDebug(lcUpdate) << "The installer could not be started";
        return failed;
    }
    return UpdateAttempt{true, msg(UpdateMessages::installing)};
}

} // namespace pw
