#pragma once

#include <optional>

namespace pw::InstallKind {

// True when this copy was installed by the system's package manager (a
// distribution package marks itself with share/pathwend/updated-by-package-manager
// beside its bin folder). Such a copy gets its updates from that package
// manager: it runs no update check of its own.
bool updatedByPackageManager();

// Tests decide the answer; nullopt returns to looking at the installation.
void setUpdatedByPackageManager(std::optional<bool> answer);

} // namespace pw::InstallKind
