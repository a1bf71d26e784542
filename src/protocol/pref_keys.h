#pragma once

// The names under which the program keeps its state. The preferences store
// travels to the server in part (the sync sends the keys that begin with
// kSyncedPrefixes), so the server and the tests name these keys too.

namespace pw::keys {

// ---- preferences store ----
inline constexpr char kReadMap[] = "read_map";        // the record of finished sections (JSON text)
inline constexpr char kApiBaseUrl[] = "api_base_url"; // server base URL; empty: offline
inline constexpr char kDeviceIdOverride[] = "device_id_override";
inline constexpr char kSyncDeviceId[] = "device_id";      // the sync's own id (decimal milliseconds)
inline constexpr char kLastSyncTime[] = "last_sync_time"; // the server's last "server_time"
inline constexpr char kDevotionalPtr[] = "devotional_ptr";
inline constexpr char kDevotionalDate[] = "devotional_date";
inline constexpr char kDevotionalSunPtr[] = "devotional_sun_ptr";
inline constexpr char kDevotionalSunDate[] = "devotional_sun_date";
inline constexpr char kDevotionalDays[] = "devotional_days";
inline constexpr char kUpdateFrequency[] = "update_frequency";
inline constexpr char kUpdateLastCheckTs[] = "update_last_check_ts";
inline constexpr char kUpdateOnlyWifi[] = "update_only_wifi";
inline constexpr char kUpdateAutoInstall[] = "update_auto_install";
inline constexpr char kPrayerList[] = "prayer_list";
// The factor on the reading text; its name begins with "settings", so the
// sync carries the reader's choice to their other installations.
inline constexpr char kTextScale[] = "settings_text_scale";
// Where the window stood ("x,y,width,height,maximised"); this machine only.
inline constexpr char kWindowGeometry[] = "window_geometry";
// Where a stored value that cannot be read is kept (the time of keeping
// follows) before a new one replaces it; outside the synced prefixes.
inline constexpr char kKeptReadMapPrefix[] = "kept_unreadable_read_map_";
inline constexpr char kKeptPrayerListPrefix[] = "kept_unreadable_prayer_list_";

// Preference keys that begin with one of these travel with the sync.
inline constexpr const char *kSyncedPrefixes[] = {"read_map", "bookmark", "settings"};

// ---- secure store ----
inline constexpr char kDarkMode[] = "dark_mode";
inline constexpr char kDeviceId[] = "device_id";                   // version-4 UUID of this installation
inline constexpr char kAuthToken[] = "auth_token";                 // the session token
inline constexpr char kAuthTokenApiBase[] = "auth_token_api_base"; // the address that issued it

} // namespace pw::keys
