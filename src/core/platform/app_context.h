#pragma once

#include "asset_bundle.h"
#include "clock.h"
#include "http_client.h"
#include "launchers.h"
#include "preferences_store.h"
#include "secure_store.h"

#include <QString>
#include <memory>

namespace pw {

// Everything the services reach of the platform. `main` builds the real one;
// each test installs its own with local stand-ins.
struct AppContext
{
    QString dataDir;
    std::shared_ptr<PreferencesStore> prefs;
    std::shared_ptr<SecureStore> secure;
    std::shared_ptr<HttpClient> http;
    std::shared_ptr<Clock> clock;
    std::shared_ptr<AssetBundle> assets;
    std::shared_ptr<ProcessLauncher> launcher;
    std::shared_ptr<UrlOpener> urlOpener;
    HttpSettings httpSettings;
    // Why the reader's data cannot be kept on disk this run (the data folder
    // cannot be created or written, or the preferences file cannot be read);
    // empty when all is well. The app runs on in memory and says so once.
    QString storageProblem;

    // The quiet notice shown to the reader while storageProblem is set; empty otherwise.
    QString storageNotice() const;

    // The process's installed context, for the few places with no owner to
    // ask (the stand-alone tools and the tests' shortcuts). Asserts one is installed.
    static AppContext &current();
    static std::shared_ptr<AppContext> currentShared();
    static bool hasCurrent();
    static void install(std::shared_ptr<AppContext> ctx);

    // A context with every piece local: memory preferences (or a file under
    // dataDir when given), memory secure store, a test clock, assets from
    // `assetsRoot`, recording launchers.
    static std::shared_ptr<AppContext> makeLocal(const QString &dataDir = {},
                                                 const QString &assetsRoot = QStringLiteral(":/assets"));
};

// Creates the data folder when missing and checks that a file can be written
// in it; the failure says why not.
Status prepareDataDir(const QString &dir);

// Resolves the data folder: `--data-dir DIR` wins, then PATHWEND_DATA_DIR,
// then the platform's application data location.
QString resolveDataDir(const QStringList &arguments);

} // namespace pw
