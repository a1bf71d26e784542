#include "update_checker.h"

#include "platform/app_context.h"
#include "platform/bounded_json.h"
#include "platform/logging.h"
#include "progress/access_service.h"
#include "protocol/api.h"
#include "protocol/pref_keys.h"
#include "update/package_verifier.h"
#include "settings/settings.h"

#include <QPointer>
#include <QUrl>
#include <nlohmann/json.hpp>
#include <limits>

namespace pw {

namespace {

using json = nlohmann::json;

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

bool isHttps(const QString &url) { return url.toLower().startsWith(QLatin1String("https://")); }

} // namespace

const int UpdateChecker::versionCode = PATHWEND_VERSION_CODE;

QString UpdateChecker::_absoluteUrl(const QString &url, const QString &base)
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

UpdateChecker::UpdateChecker(std::shared_ptr<AppContext> context, Settings *settings, QObject *parent)
    : QObject(parent), m_ctx(std::move(context)), m_settings(settings)
{
}

UpdateChecker::~UpdateChecker() = default;

QCoro::Task<UpdateCheck> UpdateChecker::checkForUpdate(bool force)
{
    QPointer<UpdateChecker> self(this);
    if (++m_running == 1)
        Q_EMIT checkingChanged();
    const UpdateCheck result = co_await check(m_ctx, m_settings, force);
    // The answer still counts for the caller when this owner has gone.
    if (self) {
        if (--m_running == 0)
            Q_EMIT checkingChanged();
        if (result.available())
            Q_EMIT offered(result.info());
    }
    co_return result;
}

QCoro::Task<UpdateCheck> UpdateChecker::check(std::shared_ptr<AppContext> ctx, QPointer<Settings> settings, bool force)
{
    const QString base = AccessService::apiBaseIn(*ctx);
    if (base.isEmpty())
        co_return UpdateCheck(UpdateCheckOutcome::Offline);
    if (!settings || !settings->updateCheckDue(force))
        co_return UpdateCheck(UpdateCheckOutcome::NotDue);

    // Before the request, so a failed check also counts for the schedule.
    if (!settings->noteUpdateCheck())
        qCDebug(lcUpdate) << "Update check time not saved";

    const Result<UpdateInfo> answer = co_await _ask(ctx, base);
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
    if (!isHttps(base) && !PackageVerifier::signatureRequired()) {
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

QCoro::Task<Result<UpdateInfo>> UpdateChecker::_ask(std::shared_ptr<AppContext> ctx, QString base)
{
    const Result<QString> id = co_await AccessService::getDeviceId(ctx);
    if (!id)
        co_return Result<UpdateInfo>::failure(QStringLiteral("no device id: ") + id.error());
    const QString deviceId = id.value();
    // The id is a UUID we made (or the operator's override): sent as it is.
    const QString url = base + QLatin1String(api::kUpdateCheckPath) + QStringLiteral("?platform=") +
                        QLatin1String(platform) + QStringLiteral("&version_code=") + QString::number(versionCode) +
                        QStringLiteral("&device_id=") + deviceId;

    std::shared_ptr<HttpClient> http = ctx->http;
    const HttpResponse r = co_await http->get(QUrl(url), {}, ctx->httpSettings.updateCheckMs);
    if (!r.transportOk())
        co_return Result<UpdateInfo>::failure(r.error);
    if (r.status != 200)
        co_return Result<UpdateInfo>::failure(QStringLiteral("status %1").arg(r.status));
    co_return _readAnswer(*ctx, r.body, base);
}

Result<UpdateInfo> UpdateChecker::_readAnswer(AppContext &ctx, const QByteArray &body, const QString &base)
{
    using R = Result<UpdateInfo>;
    const Result<json> parsed = BoundedJson::parse(body, ctx.httpSettings.answerMaxBytes);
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
        } else if (!ctx.prefs->setString(QLatin1String(keys::kApiBaseUrl), serverBase)) {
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

bool UpdateChecker::acceptableServerMove(const QString &current, const QString &proposed)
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

} // namespace pw
