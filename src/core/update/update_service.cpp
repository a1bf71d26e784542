#include "update_service.h"

#include "platform/app_context.h"
#include "platform/bounded_json.h"
#include "platform/cache_folders.h"
#include "platform/logging.h"
#include "progress/access_service.h"
#include "update/installer_script.h"
#include "protocol/api.h"
#include "protocol/package_signature.h"
#include "protocol/pref_keys.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimer>
#include <QRegularExpression>
#include <QUrl>
#include <QCoro/QCoroTimer>
#include <nlohmann/json.hpp>
#include <algorithm>
#include <chrono>
#include <exception>

namespace pw {

namespace {

using json = nlohmann::json;

QString key(const char *k) { return QString::fromLatin1(k); }

// A key of the answer that must be a text when present; null and absent are empty.
Result<QString> optText(const json &obj, const char *name)
{
    const auto it = obj.find(name);
    if (it == obj.end() || it->is_null())
        return Result<QString>::success({});
    if (!it->is_string())
        return Result<QString>::failure(QStringLiteral("\"%1\" is not a text").arg(QLatin1String(name)));
    return Result<QString>::success(QString::fromStdString(it->get<std::string>()));
}

// An integer key: 29 is one, 29.0 and "29" are not.
Result<std::optional<qint64>> optInteger(const json &obj, const char *name)
{
    using R = Result<std::optional<qint64>>;
    const auto it = obj.find(name);
    if (it == obj.end() || it->is_null())
        return R::success(std::nullopt);
    if (it->is_number_unsigned()) {
        const auto v = it->get<std::uint64_t>();
        if (v > std::uint64_t(std::numeric_limits<qint64>::max()))
            return R::failure(QStringLiteral("\"%1\" is out of range").arg(QLatin1String(name)));
        return R::success(qint64(v));
    }
    if (it->is_number_integer())
        return R::success(it->get<qint64>());
    return R::failure(QStringLiteral("\"%1\" is not an integer").arg(QLatin1String(name)));
}

QString msg(const char *utf8) { return QString::fromUtf8(utf8); }

bool isHttps(const QString &url) { return url.toLower().startsWith(QLatin1String("https://")); }

constexpr qsizetype kReadBlock = 1 << 20;   // bytes read at once while hashing
constexpr qsizetype kYieldEvery = 16 << 20; // bytes between two turns of the event loop

#ifndef PATHWEND_UPDATE_PUBLIC_KEY
#define PATHWEND_UPDATE_PUBLIC_KEY ""
#endif

} // namespace

// ---- settings ----

QString UpdateService::getFrequency()
{
    return AppContext::current().prefs->getString(key(frequencyKey)).value_or(key(defaultFrequency));
}

Status UpdateService::setFrequency(const QString &frequency)
{
    if (!AppContext::current().prefs->setString(key(frequencyKey), frequency))
        return Status::failure(QStringLiteral("update frequency not saved"));
    return Status::success();
}

bool UpdateService::getOnlyWifi() { return AppContext::current().prefs->getBool(key(onlyWifiKey)).value_or(true); }

Status UpdateService::setOnlyWifi(bool onlyWifi)
{
    if (!AppContext::current().prefs->setBool(key(onlyWifiKey), onlyWifi))
        return Status::failure(QStringLiteral("Wi-Fi setting not saved"));
    return Status::success();
}

bool UpdateService::getAutoInstall()
{
    return AppContext::current().prefs->getBool(key(autoInstallKey)).value_or(false);
}

Status UpdateService::setAutoInstall(bool autoInstall)
{
    if (!AppContext::current().prefs->setBool(key(autoInstallKey), autoInstall))
        return Status::failure(QStringLiteral("auto-install setting not saved"));
    return Status::success();
}

// ---- schedule ----

bool UpdateService::shouldCheck(bool force)
{
    if (force)
        return true;
    const AppContext &ctx = AppContext::current();
    const QString frequency = getFrequency();
    const qint64 last = ctx.prefs->getInt(key(lastCheckKey)).value_or(0);
    if (frequency == u"immediate")
        return true;
    // A clock set back gives a negative span: not due until the interval has
    // passed again from the stored time.
    const qint64 elapsed = ctx.clock->nowMs() - last;
    if (frequency == u"weekly")
        return elapsed > weekMs;
    if (frequency == u"manual")
        return false;
    return elapsed > dayMs;
}

QString UpdateService::_absoluteUrl(const QString &url, const QString &base)
{
    if (url.isEmpty())
        return url;
    const QString u = url.trimmed();
    // Case-sensitive on purpose: "HTTPS://…" counts as a relative path.
    if (u.startsWith(QLatin1String("http://")) || u.startsWith(QLatin1String("https://")))
        return u;
    QString b = base;
    while (b.endsWith(QLatin1Char('/')))
        b.chop(1);
    if (u.startsWith(QLatin1Char('/')))
        return b + u;
    return b + QLatin1Char('/') + u;
}

// ---- the check ----

QCoro::Task<UpdateCheck> UpdateService::checkForUpdate(bool force)
{
    const QString base = co_await AccessService::getApiBase();
    if (base.isEmpty())
        co_return UpdateCheck(UpdateCheckOutcome::Offline);
    if (!shouldCheck(force))
        co_return UpdateCheck(UpdateCheckOutcome::NotDue);

    // Before the request, so a failed check also counts for the schedule.
    {
        const AppContext &ctx = AppContext::current();
        if (!ctx.prefs->setInt(key(lastCheckKey), ctx.clock->nowMs()))
            qCDebug(lcUpdate) << "Update check time not saved";
    }

    const Result<UpdateInfo> answer = co_await _ask(base);
    if (!answer) {
        qCDebug(lcUpdate).noquote() << "Update check failed:" << answer.error();
        co_return UpdateCheck(UpdateCheckOutcome::Failed);
    }
    const UpdateInfo &info = answer.value();
    if (!info.available())
        co_return UpdateCheck(UpdateCheckOutcome::NoUpdate);
    // Over plain http anyone on the path chooses both the package and the
    // digest that vouches for it; only a signature under the built-in key
    // could tell, so without one such an offer is not made.
    if (!isHttps(base) && !signatureRequired()) {
        qCDebug(lcUpdate) << "Update offer ignored: the check went over plain http and this build has no key to"
                             " check a package's signature";
        co_return UpdateCheck(UpdateCheckOutcome::NoUpdate);
    }
    // A server that offers this build or an older one (a stale mirror, a
    // replayed answer) is not followed down.
    if (info.versionCode() && *info.versionCode() <= versionCode) {
        qCDebug(lcUpdate) << "Update offer ignored: version code" << *info.versionCode() << "is not newer than"
                          << versionCode;
        co_return UpdateCheck(UpdateCheckOutcome::NoUpdate);
    }
    co_return UpdateCheck(UpdateCheckOutcome::Available, info);
}

QCoro::Task<Result<UpdateInfo>> UpdateService::_ask(QString base)
{
    const Result<QString> id = co_await AccessService::getDeviceId();
    if (!id)
        co_return Result<UpdateInfo>::failure(QStringLiteral("no device id: ") + id.error());
    const QString deviceId = id.value();
    // The id is a UUID we made (or the operator's override): sent as it is.
    const QString url = base + QLatin1String(api::kUpdateCheckPath) + QStringLiteral("?platform=") +
                        QLatin1String(platform) + QStringLiteral("&version_code=") + QString::number(versionCode) +
                        QStringLiteral("&device_id=") + deviceId;

    const AppContext &ctx = AppContext::current();
    std::shared_ptr<HttpClient> http = ctx.http;
    const HttpResponse r = co_await http->get(QUrl(url), {}, ctx.httpSettings.updateCheckMs);
    if (!r.transportOk())
        co_return Result<UpdateInfo>::failure(r.error);
    if (r.status != 200)
        co_return Result<UpdateInfo>::failure(QStringLiteral("status %1").arg(r.status));
    co_return _readAnswer(r.body, base);
}

Result<UpdateInfo> UpdateService::_readAnswer(const QByteArray &body, const QString &base)
{
    using R = Result<UpdateInfo>;
    const Result<json> parsed = BoundedJson::parse(body, AppContext::current().httpSettings.answerMaxBytes);
    if (!parsed)
        return R::failure(QStringLiteral("answer is unusable: ") + parsed.error());
    const json &doc = parsed.value();
    if (!doc.is_object())
        return R::failure(QStringLiteral("answer is not a JSON object"));

    const Result<QString> serverBaseText = optText(doc, "server_api_base");
    if (!serverBaseText)
        return R::failure(serverBaseText.error());
    QString serverBase = serverBaseText.value();
    // Stored before the availability test: the server may move the client
    // even when it has nothing to offer.
    if (!serverBase.isEmpty() && serverBase != base) {
        if (!acceptableServerMove(base, serverBase)) {
            qCDebug(lcUpdate).noquote()
                << "Server address move refused (not an http(s) address, or from https to http)";
            serverBase.clear();
        } else if (!AppContext::current().prefs->setString(QLatin1String(keys::kApiBaseUrl), serverBase)) {
            qCDebug(lcUpdate) << "New server address not saved";
        }
    }

    const auto availableIt = doc.find("update_available");
    if (availableIt == doc.end() || !availableIt->is_boolean() || !availableIt->get<bool>())
        return R::success(UpdateInfo());

    static const json noDetails = json::object();
    const json *latestPtr = &noDetails;
    if (const auto it = doc.find("latest"); it != doc.end() && !it->is_null()) {
        if (!it->is_object())
            return R::failure(QStringLiteral("\"latest\" is not an object"));
        latestPtr = &*it;
    }
    const json &latest = *latestPtr;
    const auto forceIt = doc.find("force");

    UpdateInfo::Fields f;
    f.available = true;
    f.force = forceIt != doc.end() && forceIt->is_boolean() && forceIt->get<bool>();
    f.serverApiBase = serverBase;

    const auto text = [&](const char *name, QString &out) {
        auto v = optText(latest, name);
        if (v)
            out = std::move(v).value();
        return v.ok() ? QString() : v.error();
    };
    const auto integer = [&](const char *name, std::optional<qint64> &out) {
        auto v = optInteger(latest, name);
        if (v)
            out = v.value();
        return v.ok() ? QString() : v.error();
    };
    QString downloadUrl;
    for (const QString &err :
         {text("version_name", f.versionName), integer("version_code", f.versionCode),
          text("download_url", downloadUrl), text("release_notes", f.releaseNotes), integer("size_bytes", f.sizeBytes),
          text("sha256", f.sha256), text("signature", f.signature)}) {
        if (!err.isEmpty())
            return R::failure(err);
    }
    f.downloadUrl = _absoluteUrl(downloadUrl, serverBase.isEmpty() ? base : serverBase);
    return R::success(UpdateInfo(std::move(f)));
}

// ---- download, verification, installation ----

UpdateSetup &UpdateService::setup()
{
    static UpdateSetup s{{}, {}, QByteArrayLiteral(PATHWEND_UPDATE_PUBLIC_KEY)};
    return s;
}

bool UpdateService::acceptableServerMove(const QString &current, const QString &proposed)
{
    const QUrl url(proposed, QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https") ||
        proposed.trimmed() != proposed)
        return false;
    // Never from https down to http: that would hand the session and every
    // later answer to anyone on the path.
    return !(isHttps(current) && scheme == u"http");
}

bool UpdateService::signatureRequired() { return !setup().publicKeyBase64.trimmed().isEmpty(); }

QString UpdateService::downloadDir()
{
    if (!setup().downloadDir.isEmpty())
        return QDir::cleanPath(setup().downloadDir);
    return CacheFolders::updateDownloadDir();
}

Status UpdateService::clearDownloads()
{
    const QString dir = downloadDir();
    const QFileInfo info(dir);
    if (dir.isEmpty() || !info.exists() || info.isSymLink() || !info.isDir())
        return Status::success();
    QStringList left;
    const QFileInfoList entries =
        QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &fi : entries) {
        const bool removed = fi.isDir() && !fi.isSymLink() ? QDir(fi.absoluteFilePath()).removeRecursively()
                                                           : QFile::remove(fi.absoluteFilePath());
        if (!removed)
            left << fi.fileName();
    }
    if (!entries.isEmpty())
        qCDebug(lcUpdate).noquote() << "Removed" << entries.size() - left.size()
                                    << "package(s) left by an earlier update";
    if (left.isEmpty())
        return Status::success();
    return Status::failure(QStringLiteral("not removed: ") + left.join(QStringLiteral(", ")));
}

Result<QString> UpdateService::_prepareDownloadDir()
{
    using R = Result<QString>;
    const QString dir = downloadDir();
    if (dir.isEmpty())
        return R::failure(QStringLiteral("no app-local data folder"));
    const QFileInfo info(dir);
    if (!QDir().mkpath(info.absolutePath()))
        return R::failure(QStringLiteral("cannot create ") + info.absolutePath());
    constexpr auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    // A link could point the packages anywhere; only a real folder will do.
    if (info.isSymLink())
        return R::failure(dir + QStringLiteral(" is a link"));
    if (!info.exists()) {
        if (!QDir().mkdir(dir, ownerOnly))
            return R::failure(QStringLiteral("cannot create ") + dir);
    } else if (!info.isDir()) {
        return R::failure(dir + QStringLiteral(" is not a folder"));
    }
    // Also for a folder left by an older build with wider rights.
    if (!QFile::setPermissions(dir, ownerOnly))
        return R::failure(QStringLiteral("cannot restrict ") + dir);
    return R::success(dir);
}

QString UpdateService::_fileNameFromUrl(const QString &url)
{
    QString rest = url;
    const qsizetype cut = rest.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    if (cut >= 0)
        rest.truncate(cut);
    return rest.mid(rest.lastIndexOf(QLatin1Char('/')) + 1);
}

bool UpdateService::isSafeFileName(const QString &name)
{
    if (name.isEmpty() || name == u"." || name.contains(QLatin1String("..")) || name.contains(QLatin1Char('/')) ||
        name.contains(QLatin1Char('\\')))
        return false;
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    // "C:name" is relative to the current folder of drive C on Windows.
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':') && name.at(0).unicode() < 0x80 && name.at(0).isLetter())
        return false;
    // Windows opens a device, not a file, for these names, with any extension.
    static const QRegularExpression device(QStringLiteral("^(CON|PRN|AUX|NUL|COM[0-9]|LPT[0-9])[ ]*(\\..*)?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    return !device.match(name).hasMatch();
}

QCoro::Task<Result<QString>> UpdateService::downloadFile(QString url, ProgressCallback onProgress,
                                                         std::optional<qint64> maxBytes)
{
    using R = Result<QString>;
    if (!isHttps(url))
        co_return R::failure(QStringLiteral("not an https URL"));
    const QString name = _fileNameFromUrl(url);
    if (!isSafeFileName(name))
        co_return R::failure(QStringLiteral("unsafe file name \"%1\"").arg(name));
    const qint64 limit = std::min(maxBytes.value_or(setup().maxPackageBytes), setup().maxPackageBytes);
    if (limit < 0)
        co_return R::failure(QStringLiteral("the offer announces a negative size"));
    const Result<QString> dir = _prepareDownloadDir();
    if (!dir)
        co_return R::failure(dir.error());
    const QString target = QDir::toNativeSeparators(QDir(dir.value()).filePath(name));

    const AppContext &ctx = AppContext::current();
    std::shared_ptr<HttpClient> http = ctx.http;
    std::unique_ptr<HttpStream> stream = http->openStream(QUrl(url), {}, ctx.httpSettings.downloadStartMs);
    if (!co_await stream->start())
        co_return R::failure(stream->error());
    if (stream->status() != 200)
        co_return R::failure(QStringLiteral("status %1").arg(stream->status()));
    const qint64 length = stream->contentLength();
    if (length > limit)
        co_return R::failure(
            QStringLiteral("the server announces %1 bytes, more than the %2 offered").arg(length).arg(limit));

    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        co_return R::failure(QStringLiteral("cannot write ") + target + QStringLiteral(": ") + file.errorString());
    const auto fail = [&](const QString &why) {
        file.close();
        file.remove();
        return R::failure(why);
    };

    // Gives up on a body that trickles: less than progressMinBytes in a
    // window. The time until the response began is the stream's own limit.
    qint64 received = 0;
    qint64 atWindowStart = 0;
    bool tooSlow = false;
    QTimer window;
    HttpStream *raw = stream.get();
    const qint64 minBytes = setup().progressMinBytes;
    QObject::connect(&window, &QTimer::timeout, raw, [&, raw] {
        if (received - atWindowStart < minBytes) {
            tooSlow = true;
            raw->abort();
        }
        atWindowStart = received;
    });
    if (setup().progressWindowMs > 0)
        window.start(setup().progressWindowMs);

    while (true) {
        const std::optional<QByteArray> chunk = co_await stream->nextChunk();
        if (!chunk)
            break;
        received += chunk->size();
        if (received > limit) {
            stream->abort();
            co_return fail(QStringLiteral("the body passed the %1 bytes offered").arg(limit));
        }
        if (file.write(*chunk) != chunk->size())
            co_return fail(QStringLiteral("cannot write ") + target + QStringLiteral(": ") + file.errorString());
        if (length > 0 && onProgress)
            onProgress(double(received) / double(length));
    }
    window.stop();
    if (tooSlow)
        co_return fail(
            QStringLiteral("less than %1 bytes arrived in %2 ms").arg(minBytes).arg(setup().progressWindowMs));
    if (!stream->error().isEmpty())
        co_return fail(stream->error());
    if (!file.flush())
        co_return fail(QStringLiteral("cannot write ") + target + QStringLiteral(": ") + file.errorString());
    file.close();
    co_return R::success(target);
}

QCoro::Task<Status> UpdateService::_readBlocks(QString path, BlockSink consume)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        co_return Status::failure(QStringLiteral("cannot read ") + path + QStringLiteral(": ") + file.errorString());
    QByteArray block(kReadBlock, Qt::Uninitialized);
    qsizetype sinceYield = 0;
    while (true) {
        const qint64 n = file.read(block.data(), block.size());
        if (n < 0)
            co_return Status::failure(QStringLiteral("cannot read ") + path + QStringLiteral(": ") +
                                      file.errorString());
        if (n == 0)
            break;
        consume(block.constData(), qsizetype(n));
        sinceYield += n;
        if (sinceYield >= kYieldEvery) {
            sinceYield = 0;
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        }
    }
    co_return Status::success();
}

QCoro::Task<Result<QString>> UpdateService::sha256Of(QString file)
{
    // libsodium's SHA-256 runs about twice as fast here as QCryptographicHash;
    // for a package of a few hundred MB that is seconds of waiting.
    PackageDigest digest;
    const BlockSink feed = [&](const char *data, qsizetype n) { digest.addData(data, n); };
    const Status read = co_await _readBlocks(file, feed);
    if (!read)
        co_return Result<QString>::failure(read.error());
    co_return Result<QString>::success(digest.hex());
}

QCoro::Task<bool> UpdateService::verifySha256(QString file, QString expected)
{
    // A package without an announced digest is never installed.
    if (expected.isEmpty())
        co_return false;
    const Result<QString> actual = co_await sha256Of(file);
    if (!actual) {
        qCDebug(lcUpdate).noquote() << "Digest not computed:" << actual.error();
        co_return false;
    }
    co_return _digestMatches(actual.value(), expected);
}

bool UpdateService::_digestMatches(const QString &actual, const QString &expected)
{
    // A package without an announced digest is never installed.
    return PackageDigest::matches(actual, expected);
}

QCoro::Task<bool> UpdateService::verifySignature(QString file, QString signatureBase64)
{
    PackageSignature::Stream stream;
    const BlockSink feed = [&](const char *data, qsizetype n) { stream.addData(data, n); };
    const Status read = co_await _readBlocks(file, feed);
    if (!read) {
        qCDebug(lcUpdate).noquote() << "Signature not checked:" << read.error();
        co_return false;
    }
    co_return _signatureMatches(stream, signatureBase64);
}

bool UpdateService::_signatureMatches(PackageSignature::Stream &stream, const QString &signatureBase64)
{
    // The same check as the operator's `pathwend-release verify`.
    const Status checked = stream.verifyBase64(signatureBase64.toLatin1(), setup().publicKeyBase64);
    if (!checked)
        qCDebug(lcUpdate).noquote() << "Package signature refused:" << checked.error();
    return checked.ok();
}

QCoro::Task<UpdateAttempt> UpdateService::performUpdate(UpdateInfo info, ProgressCallback onProgress)
{
    const QString url = info.downloadUrl();
    if (url.isEmpty())
        co_return UpdateAttempt{false, msg(UpdateMessages::emptyUrl)};
    if (!isHttps(url))
        co_return UpdateAttempt{false, msg(UpdateMessages::insecureUrl)};

    const Result<QString> file = co_await downloadFile(url, std::move(onProgress), info.sizeBytes());
    if (!file) {
        qCDebug(lcUpdate).noquote() << "Download failed:" << file.error();
        co_return UpdateAttempt{false, msg(UpdateMessages::downloadFailed)};
    }
    // The file as it lies on disk, read once for both the digest and the
    // signature. (Hashing while downloading was tried: the single thread then
    // reads the socket less often and the transfer itself slows down more
    // than the second pass costs.)
    PackageDigest digest;
    const bool checkSignature = signatureRequired();
    PackageSignature::Stream signer;
    const BlockSink feed = [&](const char *data, qsizetype n) {
        digest.addData(data, n);
        if (checkSignature)
            signer.addData(data, n);
    };
    const Status read = co_await _readBlocks(file.value(), feed);
    if (!read)
        qCDebug(lcUpdate).noquote() << "Package not read:" << read.error();
    bool good = read.ok() && _digestMatches(digest.hex(), info.sha256());
    if (good && checkSignature)
        good = _signatureMatches(signer, info.signature());
    if (!good) {
        qCDebug(lcUpdate) << "Package refused: digest or signature does not match";
        QFile::remove(file.value());
        co_return UpdateAttempt{false, msg(UpdateMessages::verifyFailed)};
    }
    const UpdateAttempt handed = _applyWindows(file.value());
    // The installer removes the package once it has unpacked it; one that
    // never reached the installer goes now.
    if (!handed.success)
        QFile::remove(file.value());
    co_return handed;
}

UpdateAttempt UpdateService::_applyWindows(const QString &packageFile)
{
    const UpdateAttempt failed{false, msg(UpdateMessages::launcherFailed)};
    const QString programDir =
        setup().programDir.isEmpty() ? QCoreApplication::applicationDirPath() : QDir::cleanPath(setup().programDir);
    const QString script = QDir(programDir).filePath(QStringLiteral("updater.ps1"));

    QSaveFile out(script);
    if (!out.open(QIODevice::WriteOnly)) {
        qCDebug(lcUpdate).noquote() << "Installer not written:" << out.errorString();
        return failed;
    }
    constexpr qsizetype size = sizeof kInstallerScript - 1;
    if (out.write(kInstallerScript, size) != size || !out.commit()) {
        qCDebug(lcUpdate).noquote() << "Installer not written:" << out.errorString();
        return failed;
    }

    const QStringList arguments{QStringLiteral("-ExecutionPolicy"),
                                QStringLiteral("Bypass"),
                                QStringLiteral("-File"),
                                QDir::toNativeSeparators(script),
                                QDir::toNativeSeparators(programDir),
                                QDir::toNativeSeparators(QFileInfo(packageFile).absoluteFilePath())};
    std::shared_ptr<ProcessLauncher> launcher = AppContext::current().launcher;
    if (!launcher || !launcher->startDetached(QStringLiteral("powershell.exe"), arguments)) {
        qCDebug(lcUpdate) << "The installer could not be started";
        return failed;
    }
    return UpdateAttempt{true, msg(UpdateMessages::installing)};
}

} // namespace pw
