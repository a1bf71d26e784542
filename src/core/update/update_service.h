#pragma once

#include "platform/result.h"
#include "update/update_info.h"

#include <QString>
#include <QCoro/QCoroTask>

namespace pw {

// How an update check ended. The settings screen tells the reader which one;
// the scheduled check of the main screen only cares about Available.
enum class UpdateCheckOutcome {
    Available, // the server offers a newer build (info() holds it)
    NoUpdate,  // the server answered: nothing newer for this build
    NotDue,    // the schedule said no; nothing was asked
    Offline,   // no server address; nothing was asked
    Failed,    // no usable answer: transport error, time-out, status, body
};

class UpdateCheck {
public:
    UpdateCheck() = default;
    UpdateCheck(UpdateCheckOutcome outcome, UpdateInfo info = {}) : m_outcome(outcome), m_info(std::move(info)) { }

    UpdateCheckOutcome outcome() const { return m_outcome; }
    // The offered build; the no-update value for every outcome but Available.
    const UpdateInfo &info() const { return m_info; }
    bool available() const { return m_outcome == UpdateCheckOutcome::Available; }

private:
    UpdateCheckOutcome m_outcome = UpdateCheckOutcome::NoUpdate;
    UpdateInfo m_info;
};

// Asks the server for a newer build and keeps the reader's update settings.
// Every operation reaches the platform through AppContext::current().
class UpdateService {
public:
    static constexpr const char *platform = "windows";
    static constexpr int versionCode = 29;

    // Preference keys and their defaults.
    static constexpr const char *frequencyKey = "update_frequency";
    static constexpr const char *lastCheckKey = "update_last_check_ts";
    static constexpr const char *onlyWifiKey = "update_only_wifi";
    static constexpr const char *autoInstallKey = "update_auto_install";
    static constexpr const char *defaultFrequency = "daily";

    static constexpr qint64 dayMs = 86400000;
    static constexpr qint64 weekMs = 604800000;

    // Offline: Offline, nothing written. Not due by the schedule (never when
    // forced): NotDue. Otherwise the time of the attempt is stored first, then
    // the server is asked. An offer whose version code is not above this
    // build's is no update. Never throws.
    static QCoro::Task<UpdateCheck> checkForUpdate(bool force = false);

    // Whether a check is due: forced, "immediate", or more than a week
    // ("weekly") or a day (anything else but "manual") since the last one.
    [[nodiscard]] static bool shouldCheck(bool force);

    // A download URL of the answer made absolute against the base URL.
    [[nodiscard]] static QString _absoluteUrl(const QString &url, const QString &base);

    [[nodiscard]] static QString getFrequency();
    [[nodiscard]] static Status setFrequency(const QString &frequency);
    [[nodiscard]] static bool getOnlyWifi();
    [[nodiscard]] static Status setOnlyWifi(bool onlyWifi);
    [[nodiscard]] static bool getAutoInstall();
    [[nodiscard]] static Status setAutoInstall(bool autoInstall);

private:
    // Steps after the timestamp: the request and the reading of the answer.
    static QCoro::Task<Result<UpdateInfo>> _ask(QString base);
    [[nodiscard]] static Result<UpdateInfo> _readAnswer(const QByteArray &body, const QString &base);
};

} // namespace pw
