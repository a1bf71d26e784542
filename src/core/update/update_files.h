#pragma once

#include "platform/result.h"

#include <QString>

namespace pw {

// The folder that holds downloaded packages and the names of the files in it.
class UpdateFiles
{
  public:
    // The folder that holds downloaded packages (UpdateSetup::downloadDir
    // when set).
    [[nodiscard]] static QString downloadDir();
    // The download folder, created for this user only; a link or a file in
    // its place is refused.
    [[nodiscard]] static Result<QString> _prepareDownloadDir();
    // Removes every package in the download folder: at start (a package is
    // handed to the installer, which unpacks it before the program starts
    // again; one still there is from a failed or abandoned update).
    static Status clearDownloads();
    // The last path segment of a URL, without query or fragment.
    [[nodiscard]] static QString _fileNameFromUrl(const QString &url);
    // Whether a name taken from a URL can only name a file inside the folder.
    [[nodiscard]] static bool isSafeFileName(const QString &name);
};

} // namespace pw
