#pragma once

#include "update/package_download.h"
#include "update/update_attempt.h"
#include "update/update_checker.h"
#include "update/update_info.h"
#include "update/update_setup.h"

#include <QCoro/QCoroTask>

namespace pw {

// Installs an offered build: the download (PackageDownload), the check of its
// digest and signature (PackageVerifier) and the hand-off to the installer
// (InstallerHandoff), in that order. The check for an offer is
// UpdateChecker's, the reader's update settings are Settings'. Made by `main`
// (each test makes its own) over one platform context; `installing` says
// while an update it started runs.
class UpdateService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool installing READ installing NOTIFY installingChanged)
  public:
    using ProgressCallback = PackageDownload::ProgressCallback;

    explicit UpdateService(std::shared_ptr<AppContext> context, QObject *parent = nullptr);
    ~UpdateService() override;

    bool installing() const { return m_running > 0; }

    // Downloads, verifies and hands the package to the installer. Never throws;
    // every outcome comes back as a message of UpdateMessages.
    QCoro::Task<UpdateAttempt> performUpdate(UpdateInfo info, ProgressCallback onProgress);
    static QCoro::Task<UpdateAttempt> performUpdate(std::shared_ptr<AppContext> ctx, UpdateInfo info,
                                                    ProgressCallback onProgress);

  Q_SIGNALS:
    void installingChanged();

  private:
    std::shared_ptr<AppContext> m_ctx;
    int m_running = 0;
};

} // namespace pw
