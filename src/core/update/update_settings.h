#pragma once

#include "platform/result.h"
#include "protocol/pref_keys.h"

#include <QString>

namespace pw {

// The reader's update settings and the schedule they set. Every operation
// reaches the preferences through AppContext::current().
class UpdateSettings
{
  public:
    // Preference keys and their defaults.
    static constexpr const char *frequencyKey = keys::kUpdateFrequency;
    static constexpr const char *lastCheckKey = keys::kUpdateLastCheckTs;
    static constexpr const char *onlyWifiKey = keys::kUpdateOnlyWifi;
    static constexpr const char *autoInstallKey = keys::kUpdateAutoInstall;
    static constexpr const char *defaultFrequency = "daily";

    static constexpr qint64 dayMs = 86400000;
    static constexpr qint64 weekMs = 604800000;

    [[nodiscard]] static QString getFrequency();
    [[nodiscard]] static Status setFrequency(const QString &frequency);
    [[nodiscard]] static bool getOnlyWifi();
    [[nodiscard]] static Status setOnlyWifi(bool onlyWifi);
    [[nodiscard]] static bool getAutoInstall();
    [[nodiscard]] static Status setAutoInstall(bool autoInstall);

    // Whether a check is due: forced, "immediate", or more than a week
    // ("weekly") or a day (anything else but "manual") since the last one.
    [[nodiscard]] static bool shouldCheck(bool force);
};

} // namespace pw
