#include "update_service.h"

#include "platform/app_context.h"
#include "platform/logging.h"
#include "progress/access_service.h"

#include <QUrl>
#include <nlohmann/json.hpp>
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

bool UpdateService::getAutoInstall() { return AppContext::current().prefs->getBool(key(autoInstallKey)).value_or(false); }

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
    QString deviceId;
    try {
        deviceId = co_await AccessService::getDeviceId();
    } catch (const std::exception &e) {
        co_return Result<UpdateInfo>::failure(QStringLiteral("no device id: ") + QString::fromUtf8(e.what()));
    }
    // The id is a UUID we made (or the operator's override): sent as it is.
    const QString url = base + QStringLiteral("/api/v1/update/check?platform=") + QLatin1String(platform)
        + QStringLiteral("&version_code=") + QString::number(versionCode) + QStringLiteral("&device_id=") + deviceId;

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
    const json doc = json::parse(body.constBegin(), body.constEnd(), nullptr, false);
    if (!doc.is_object())
        return R::failure(QStringLiteral("answer is not a JSON object"));

    const Result<QString> serverBase = optText(doc, "server_api_base");
    if (!serverBase)
        return R::failure(serverBase.error());
    // Stored before the availability test: the server may move the client
    // even when it has nothing to offer.
    if (!serverBase.value().isEmpty() && serverBase.value() != base) {
        if (!AppContext::current().prefs->setString(QStringLiteral("api_base_url"), serverBase.value()))
            qCDebug(lcUpdate) << "New server address not saved";
    }

    const auto availableIt = doc.find("update_available");
    if (availableIt == doc.end() || !availableIt->is_boolean() || !availableIt->get<bool>())
        return R::success(UpdateInfo());

    json latest = json::object();
    if (const auto it = doc.find("latest"); it != doc.end() && !it->is_null()) {
        if (!it->is_object())
            return R::failure(QStringLiteral("\"latest\" is not an object"));
        latest = *it;
    }
    const auto forceIt = doc.find("force");

    UpdateInfo::Fields f;
    f.available = true;
    f.force = forceIt != doc.end() && forceIt->is_boolean() && forceIt->get<bool>();
    f.serverApiBase = serverBase.value();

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
    for (const QString &err : {text("version_name", f.versionName), integer("version_code", f.versionCode),
                               text("download_url", downloadUrl), text("release_notes", f.releaseNotes),
                               integer("size_bytes", f.sizeBytes), text("sha256", f.sha256),
                               text("signature", f.signature)}) {
        if (!err.isEmpty())
            return R::failure(err);
    }
    f.downloadUrl = _absoluteUrl(downloadUrl, serverBase.value().isEmpty() ? base : serverBase.value());
    return R::success(UpdateInfo(std::move(f)));
}

} // namespace pw
