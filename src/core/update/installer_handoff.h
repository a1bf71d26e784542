#pragma once

#include "update/update_attempt.h"

#include <QString>

namespace pw {

struct AppContext;

// Hands a verified package to the installer, which replaces the program once
// it has closed.
class InstallerHandoff
{
  public:
    // Writes "updater.ps1" next to the executable and starts it detached.
    [[nodiscard]] static UpdateAttempt applyWindows(const AppContext &ctx, const QString &packageFile);
};

} // namespace pw
