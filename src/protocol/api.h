#pragma once

// What the program and pathwend-server say to each other: the paths of the
// HTTP API (under the server's base URL) and the JSON field names of its
// bodies. Both sides and the tests use these names and no copies of them.

namespace pw::api {

// ---- paths ----
inline constexpr char kDeviceLoginPath[] = "/api/v1/auth/device-login";
inline constexpr char kDevLoginPath[] = "/api/v1/auth/dev-login"; // the second login path the program tries
inline constexpr char kContentReadPath[] = "/api/v1/content/read";
inline constexpr char kSyncPushPath[] = "/api/v1/sync/push";
inline constexpr char kSyncPullPath[] = "/api/v1/sync/pull";
inline constexpr char kSyncMergePath[] = "/api/v1/sync/merge";
inline constexpr char kUpdateCheckPath[] = "/api/v1/update/check";
inline constexpr char kUpdatePackagePrefix[] = "/api/v1/update/package/"; // + the percent-encoded file name
inline constexpr char kAccountDeletePath[] = "/api/v1/account/delete";
inline constexpr char kPairCodePath[] = "/api/v1/account/pair-code";
inline constexpr char kPairPath[] = "/api/v1/account/pair";
inline constexpr char kHealthPath[] = "/healthz";

// ---- query parameters ----
inline constexpr char kSinceParam[] = "since";              // sync pull
inline constexpr char kPlatformParam[] = "platform";        // update check
inline constexpr char kVersionCodeParam[] = "version_code"; // update check
inline constexpr char kDeviceIdParam[] = "device_id";       // update check

// ---- login: {"userId", "deviceId"} -> {"token", "expires_in"} ----
inline constexpr char kUserId[] = "userId";
inline constexpr char kDeviceId[] = "deviceId"; // also in the account deletion body
inline constexpr char kToken[] = "token";
inline constexpr char kExpiresIn[] = "expires_in"; // seconds; also in the pairing code answer

// ---- section report: {"stage", "section"} ----
inline constexpr char kStage[] = "stage";
inline constexpr char kSection[] = "section";

// ---- sync: {"device_id", "entries": [{"key", "value", "updated_at"}]} -> {"entries", "server_time"} ----
inline constexpr char kSyncDeviceId[] = "device_id";
inline constexpr char kEntries[] = "entries";
inline constexpr char kKey[] = "key";
inline constexpr char kValue[] = "value";
inline constexpr char kUpdatedAt[] = "updated_at";
inline constexpr char kServerTime[] = "server_time";

// ---- update check answer ----
inline constexpr char kUpdateAvailable[] = "update_available";
inline constexpr char kForce[] = "force";
inline constexpr char kServerApiBase[] = "server_api_base";
inline constexpr char kLatest[] = "latest";
inline constexpr char kVersionName[] = "version_name";
inline constexpr char kVersionCode[] = "version_code";
inline constexpr char kDownloadUrl[] = "download_url";
inline constexpr char kReleaseNotes[] = "release_notes";
inline constexpr char kSizeBytes[] = "size_bytes";
inline constexpr char kSha256[] = "sha256";
inline constexpr char kSignature[] = "signature";

// ---- pairing: pair-code -> {"code", "expires_in"}; pair {"code"} -> {"linked"} ----
inline constexpr char kCode[] = "code";
inline constexpr char kLinked[] = "linked";

// ---- account deletion answer {"deleted"}; every refusal {"error": <reason>} ----
inline constexpr char kDeleted[] = "deleted";
inline constexpr char kError[] = "error";

// Reasons the server gives in "error" that the program tells apart.
inline constexpr char kErrorCodeUnknownOrExpired[] = "code_unknown_or_expired";

} // namespace pw::api
