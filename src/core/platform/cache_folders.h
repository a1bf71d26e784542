#pragma once

#include "platform/result.h"

#include <QString>

namespace pw {

// What "清除缓存" may remove: copies the program can make again, nothing a
// reader keeps (preferences, secure store and the data folder are never
// touched).
struct CacheFolders
{
    // The program's own folder for downloaded update packages; removed whole.
    QString updateDownloads;
    // The program's cache folder (QStandardPaths::CacheLocation): only Qt
    // Quick's entries in it are removed ("qmlcache", "qtpipelinecache-*",
    // "qtshadercache-*").
    QString qtCache;

    // The folders of the running program. `updateDownloads` is the folder the
    // update download uses (UpdateFiles::downloadDir() when a test moved it).
    static CacheFolders forThisProgram(const QString &updateDownloads = updateDownloadDir());
    // The folder update packages are downloaded to: "pathwend-updates" in the
    // app-local data folder.
    static QString updateDownloadDir();

    // Removes the entries above. On failure the error names what is left;
    // whatever could be removed is gone either way.
    [[nodiscard]] Status clear() const;
};

} // namespace pw
