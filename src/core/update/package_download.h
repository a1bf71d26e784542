#pragma once

#include "platform/result.h"

#include <QString>
#include <QCoro/QCoroTask>
#include <functional>
#include <memory>
#include <optional>

namespace pw {

struct AppContext;

// Downloads an update package into the download folder.
class PackageDownload
{
  public:
    using ProgressCallback = std::function<void(double)>;

    // The package saved in UpdateFiles::downloadDir() under its URL's last
    // path segment; https only. Progress (received / announced length) once
    // per chunk, and only when a length was announced. A body larger than
    // `maxBytes` (the offer's "size_bytes"; maxPackageBytes when it announced
    // none) or slower than the setup's progress limit is aborted. A failed
    // download leaves no file.
    static QCoro::Task<Result<QString>> downloadFile(std::shared_ptr<AppContext> ctx, QString url,
                                                     ProgressCallback onProgress,
                                                     std::optional<qint64> maxBytes = std::nullopt);
};

} // namespace pw
