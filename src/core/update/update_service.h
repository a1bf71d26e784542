#pragma once

#include "platform/result.h"
#include "protocol/package_signature.h"
#include "protocol/pref_keys.h"
#include "update/update_info.h"

#include <QByteArray>
#include <QString>
#include <QCoro/QCoroTask>
#include <functional>
#include <optional>

namespace pw {

// How an update check ended. The settings screen tells the reader which one;
// the scheduled check of the main screen only cares about Available.
enum class UpdateCheckOutcome
{
    Available, // the server offers a newer build (info() holds it)
    NoUpdate,  // the server answered: nothing newer for this build
    NotDue,    // the schedule said no; nothing was asked
    Offline,   // no server address; nothing was asked
    Failed,    // no usable answer: transport error, time-out, status, body
};

class UpdateCheck
{
  public:
    UpdateCheck() = default;
    UpdateCheck(UpdateCheckOutcome outcome, UpdateInfo info = {}) : m_outcome(outcome), m_info(std::move(info)) {}

    UpdateCheckOutcome outcome() const { return m_outcome; }
    // The offered build; the no-update value for every outcome but Available.
    const UpdateInfo &info() const { return m_info; }
    bool available() const { return m_outcome == UpdateCheckOutcome::Available; }

  private:
    UpdateCheckOutcome m_outcome = UpdateCheckOutcome::NoUpdate;
    UpdateInfo m_info;
};

// How an installation attempt ended; the message is shown to the reader as it is.
struct UpdateAttempt
{
    bool success = false;
    QString message;
};

// The texts of the progress dialog's outcomes.
namespace UpdateMessages {
inline constexpr char emptyUrl[] = "下载地址为空";
inline constexpr char insecureUrl[] = "下载地址不安全，已中止（仅允许 https）";
inline constexpr char downloadFailed[] = "下载失败，请检查网络后重试";
inline constexpr char verifyFailed[] = "文件校验失败，请重新下载";
inline constexpr char launcherFailed[] = "启动更新器失败";
inline constexpr char installing[] = "正在更新，请稍候...";
} // namespace UpdateMessages

// Where packages go, where the installer is written and which key signs
// packages: the build's own values unless a test or the benchmark sets them.
struct UpdateSetup
{
    QString programDir;         // empty: the folder of the running executable
    QString downloadDir;        // empty: "pathwend-updates" under the app-local data folder
    QByteArray publicKeyBase64; // empty: packages carry no signature to check
    // A body that brings less than progressMinBytes in any progressWindowMs is
    // given up (the dialog cannot be closed while it waits, so it must not
    // wait forever on a trickle). 0: no such limit.
    int progressWindowMs = 60000;
    qint64 progressMinBytes = 64 << 10;
    // The largest package taken when the offer announces no "size_bytes", and
    // the most an announced size may be.
    qint64 maxPackageBytes = qint64(2) << 30;
};

// Asks the server for a newer build and keeps the reader's update settings.
// Every operation reaches the platform through AppContext::current().
class UpdateService
{
  public:
    static constexpr const char *platform = "windows";
    static constexpr int versionCode = 29;

    // Preference keys and their defaults.
    static constexpr const char *frequencyKey = keys::kUpdateFrequency;
    static constexpr const char *lastCheckKey = keys::kUpdateLastCheckTs;
    static constexpr const char *onlyWifiKey = keys::kUpdateOnlyWifi;
    static constexpr const char *autoInstallKey = keys::kUpdateAutoInstall;
    static constexpr const char *defaultFrequency = "daily";

    static constexpr qint64 dayMs = 86400000;
    static constexpr qint64 weekMs = 604800000;

    // Offline: Offline, nothing written. Not due by the schedule (never when
    // forced): NotDue. Otherwise the time of the attempt is stored first, then
    // the server is asked. An offer whose version code is not above this
    // build's is no update, and so is an offer that came over plain http to a
    // build without a signing key (anyone on the path could have chosen both
    // the package and its digest). Never throws.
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

    // ---- download, verification, installation ----

    using ProgressCallback = std::function<void(double)>;

    static UpdateSetup &setup();

    // Downloads, verifies and hands the package to the installer. Never throws;
    // every outcome comes back as a message of UpdateMessages.
    static QCoro::Task<UpdateAttempt> performUpdate(UpdateInfo info, ProgressCallback onProgress);

    // The package saved in downloadDir() under its URL's last path segment;
    // https only. Progress (received / announced length) once per chunk, and
    // only when a length was announced. A body larger than `maxBytes` (the
    // offer's "size_bytes"; maxPackageBytes when it announced none) or slower
    // than the setup's progress limit is aborted. A failed download leaves no file.
    static QCoro::Task<Result<QString>> downloadFile(QString url, ProgressCallback onProgress,
                                                     std::optional<qint64> maxBytes = std::nullopt);
    // Removes every package in the download folder: at start (a package is
    // handed to the installer, which unpacks it before the program starts
    // again; one still there is from a failed or abandoned update).
    static Status clearDownloads();
    // Whether the server may move the reader from `current` to `proposed`:
    // an absolute http(s) address, and never from https down to http.
    [[nodiscard]] static bool acceptableServerMove(const QString &current, const QString &proposed);

    // False for an empty expected digest; letter case is ignored, white space is not.
    static QCoro::Task<bool> verifySha256(QString file, QString expected);
    [[nodiscard]] static bool _digestMatches(const QString &actual, const QString &expected);
    // 64 lower-case hexadecimal digits; the file is read in blocks.
    static QCoro::Task<Result<QString>> sha256Of(QString file);
    // Whether `signatureBase64` is the package's signature under the built-in
    // key. False without a key, a signature, or a readable file.
    static QCoro::Task<bool> verifySignature(QString file, QString signatureBase64);
    // Whether this build checks signatures (a public key was built in).
    [[nodiscard]] static bool signatureRequired();
    // The end of a signature check over bytes already fed to `stream`.
    [[nodiscard]] static bool _signatureMatches(PackageSignature::Stream &stream, const QString &signatureBase64);

    // Writes "updater.ps1" next to the executable and starts it detached.
    [[nodiscard]] static UpdateAttempt _applyWindows(const QString &packageFile);

    // The folder that holds downloaded packages, created for this user only.
    [[nodiscard]] static QString downloadDir();
    [[nodiscard]] static Result<QString> _prepareDownloadDir();
    // The last path segment of a URL, without query or fragment.
    [[nodiscard]] static QString _fileNameFromUrl(const QString &url);
    // Whether a name taken from a URL can only name a file inside the folder.
    [[nodiscard]] static bool isSafeFileName(const QString &name);

  private:
    // Callers pass a named sink, never a lambda written inside the co_await
    // expression: g++ 12 destroys such a temporary twice.
    using BlockSink = std::function<void(const char *, qsizetype)>;
    // Feeds the file to `consume` block by block, letting the event loop run
    // between blocks so the window stays responsive.
    static QCoro::Task<Status> _readBlocks(QString file, BlockSink consume);

    // Steps after the timestamp: the request and the reading of the answer.
    static QCoro::Task<Result<UpdateInfo>> _ask(QString base);
    [[nodiscard]] static Result<UpdateInfo> _readAnswer(const QByteArray &body, const QString &base);
};

} // namespace pw
