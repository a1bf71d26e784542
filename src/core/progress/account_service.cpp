/*
 * Clears the preferences store on log-out, and for an account deletion first asks the server to
 * delete the account. The request looks up the server address, the session token and the device id
 * in that order, and ends early at the first one it cannot get. Its answer is held while logOut
 * clears the store, and it reaches the caller only when that clearing succeeded.
 */
#include "account_service.h"

#include "protocol/api.h"
#include "protocol/pref_keys.h"
#include "platform/app_context.h"
#include "platform/logging.h"
#include "progress/access_service.h"

#include <QUrl>
#include <nlohmann/json.hpp>

namespace pw {

namespace {
const QString kDeletePath = QLatin1String(api::kAccountDeletePath);
const QString kTokenKey = QLatin1String(keys::kAuthToken);
} // namespace

Status AccountService::logOut(AppContext &ctx)
{
    if (!ctx.prefs->clear())
        return Status::failure(QStringLiteral("the cleared preferences could not be saved"));
    return Status::success();
}

QCoro::Task<AccountService::ServerAnswer> AccountService::_requestServerDeletion(std::shared_ptr<AppContext> ctx)
{
    // The same server every other call of the program uses (the default one
    // when no address was stored); the empty text is offline.
    const QString base = co_await AccessService::getApiBase(ctx);
    if (base.isEmpty())
        co_return ServerAnswer::NotAsked;
    const QString token = co_await AccessService::storedToken(ctx, base);
    if (token.isEmpty())
        co_return ServerAnswer::NotAsked;

    const Result<QString> deviceId = co_await AccessService::getDeviceId(ctx);
    // Reported as NotConfirmed, not NotAsked: a session token exists here, so this is not the
    // offline or logged-out case.
    if (!deviceId) {
        qCDebug(lcProgress).noquote() << "Account deletion not sent:" << deviceId.error();
        co_return ServerAnswer::NotConfirmed;
    }
    nlohmann::ordered_json body;
    body["deviceId"] = deviceId.value().toStdString();
    const std::string text = body.dump();
    const HttpHeaders headers{{QByteArray("Authorization"), "Bearer " + token.toUtf8()}};

    // The coroutine holds its own reference, so the client outlives the wait even if the context
    // is given another one meanwhile.
    std::shared_ptr<HttpClient> http = ctx->http;
    const HttpResponse r = co_await http->postJson(QUrl(base + kDeletePath), QByteArray::fromStdString(text), headers,
                                                   ctx->httpSettings.accountDeleteMs);
    if (r.isOk200())
        co_return ServerAnswer::Confirmed;
    qCDebug(lcProgress).noquote() << "Account deletion not confirmed by the server:"
                                  << (r.transportOk() ? QString::number(r.status) : r.error);
    co_return ServerAnswer::NotConfirmed;
}

QCoro::Task<Result<AccountService::ServerAnswer>> AccountService::deleteAccount(std::shared_ptr<AppContext> ctx)
{
    const ServerAnswer answer = co_await _requestServerDeletion(ctx);
    const Status cleared = logOut(*ctx);
    // The store error takes precedence: the caller then does not learn the server's answer, not
    // even a Confirmed one.
    if (!cleared)
        co_return Result<ServerAnswer>::failure(cleared.error());
    co_return Result<ServerAnswer>::success(answer);
}

} // namespace pw
