#pragma once

#include "update/package_download.h"
#include "update/update_attempt.h"
#include "update/update_checker.h"
#include "update/update_info.h"
#include "update/update_settings.h"
#include "update/update_setup.h"

#include <QCoro/QCoroTask>

namespace pw {

// Installs an offered build: the download (PackageDownload), the check of its
// digest and signature (PackageVerifier) and the hand-off to the installer
// (InstallerHandoff), in that order. The check for an offer is
// UpdateChecker's, the reader's settings are UpdateSettings'.
class UpdateService
{
  public:
    using ProgressCallback = PackageDownload::ProgressCallback;

    // Downloads, verifies and hands the package to the installer. Never throws;
    // every outcome comes back as a message of UpdateMessages.
    static QCoro::Task<UpdateAttempt> performUpdate(UpdateInfo info, ProgressCallback onProgress);
};

} // namespace pw
