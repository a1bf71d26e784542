/*
 * Looks for a marker file once and keeps the answer until a caller replaces or clears it.
 */
#include "update/install_kind.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace pw::InstallKind {
namespace {
// Empty until the first question is asked; setting nullopt makes the next call look again.
std::optional<bool> g_answer;
}

bool updatedByPackageManager()
{
    if (!g_answer) {
        const QDir programDir(QCoreApplication::applicationDirPath());
        g_answer =
            QFileInfo::exists(programDir.filePath(QStringLiteral("../share/pathwend/updated-by-package-manager")));
    }
    return *g_answer;
}

void setUpdatedByPackageManager(std::optional<bool> answer) { g_answer = answer; }

} // namespace pw::InstallKind
