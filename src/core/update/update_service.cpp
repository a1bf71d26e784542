/*
 * Takes an offered update through download, verification and hand-off, ending at the first step
 * that fails with a message for the user. The member performUpdate() only keeps the count behind
 * `installing` and awaits the static one, which works from its arguments alone. A package that was
 * downloaded but then refused or not handed over is deleted.
 */
#include "update_service.h"

#include "platform/app_context.h"
#include "platform/logging.h"
#include "update/installer_handoff.h"
#include "update/package_verifier.h"

#include <QFile>
#include <QPointer>

namespace pw {

namespace {

QString msg(const char *utf8) { return QString::fromUtf8(utf8); }

bool isHttps(const QString &url) { return url.toLower().startsWith(QLatin1String("https://")); }

} // namespace

UpdateService::UpdateService(std::shared_ptr<AppContext> context, QObject *parent)
    : QObject(parent), m_ctx(std::move(context))
{
}

UpdateService::~UpdateService() = default;

QCoro::Task<UpdateAttempt> UpdateService::performUpdate(UpdateInfo info, ProgressCallback onProgress)
{
    // The service may be destroyed while the coroutine is suspended. The pointer then reads null,
    // and neither the count nor the signal is touched. The context outlives it, as the static call
    // holds its own shared_ptr.
    QPointer<UpdateService> self(this);
    // A count, not a flag, because updates may overlap: two of them take it through 1, 2, 1, 0,
    // and the signal goes out only at the first 1 and the final 0.
    if (++m_running == 1)
        Q_EMIT installingChanged();
    const UpdateAttempt done = co_await performUpdate(m_ctx, std::move(info), std::move(onProgress));
    if (self && --m_running == 0)
        Q_EMIT installingChanged();
    co_return done;
}

QCoro::Task<UpdateAttempt> UpdateService::performUpdate(std::shared_ptr<AppContext> ctx, UpdateInfo info,
                                                        ProgressCallback onProgress)
{
    const QString url = info.downloadUrl();
    if (url.isEmpty())
        co_return UpdateAttempt{false, msg(UpdateMessages::emptyUrl)};
    if (!isHttps(url))
        co_return UpdateAttempt{false, msg(UpdateMessages::insecureUrl)};

    const Result<QString> file =
        co_await PackageDownload::downloadFile(ctx, url, std::move(onProgress), info.sizeBytes());
    if (!file) {
        qCDebug(lcUpdate).noquote() << "Download failed:" << file.error();
        co_return UpdateAttempt{false, msg(UpdateMessages::downloadFailed)};
    }
    const bool good = co_await PackageVerifier::verifyPackage(file.value(), info.sha256(), info.signature());
    if (!good) {
        qCDebug(lcUpdate) << "Package refused: digest or signature does not match";
        QFile::remove(file.value());
        co_return UpdateAttempt{false, msg(UpdateMessages::verifyFailed)};
    }
    const UpdateAttempt handed = InstallerHandoff::applyWindows(*ctx, file.value());
    // The installer removes the package once it has unpacked it; one that
    // never reached the installer goes now.
    if (!handed.success)
        QFile::remove(file.value());
    co_return handed;
}

} // namespace pw
