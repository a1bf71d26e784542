#pragma once

#include "platform/result.h"
#include "protocol/pref_keys.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

namespace pw {

// The reader's settings kept in the secure store. This service is the one
// owner of the key "dark_mode": `main` reads it before the first frame and
// the theme switch writes it.
class SettingsService
{
  public:
    static QString darkModeKey() { return QLatin1String(keys::kDarkMode); }

    // "true" means dark; any other value, and no value, means light.
    static bool darkFlagFromStored(const std::optional<QString> &stored);

    // The stored theme choice; a store that cannot be read gives light.
    static QCoro::Task<bool> loadDarkMode();

    // Stores the choice as "true" or "false". A failed write is logged and
    // returned, and the stored value stays as it was.
    [[nodiscard]] static QCoro::Task<Status> saveDarkMode(bool dark);
};

} // namespace pw
