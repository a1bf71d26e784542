#pragma once

#include <QString>
#include <QCoro/QCoroTask>

namespace pw {

// The answer of an update check.
struct UpdateInfo {
    bool available = false;
    QString versionName;
    int versionCode = 0;
    QString downloadUrl;
    QString sha256;
    QString notes;
    bool force = false;
};

class UpdateService {
public:
    static constexpr const char *platform = "windows";
    static constexpr int versionCode = 29;

    // A regular check decides whether one is due; every failure answers "no update".
    static QCoro::Task<UpdateInfo> checkForUpdate(bool force = false);
};

} // namespace pw
