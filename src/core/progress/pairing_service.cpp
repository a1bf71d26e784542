/*
 * Runs both halves of the pairing exchange through one helper, post, which turns an HTTP answer
 * into an Outcome. The helper needs a server address, then a session token, then an answer, and
 * each of these that fails has an outcome of its own. requestCode and redeemCode copy that outcome
 * and the status into their results. Done from post means no more than status 200, so requestCode
 * still checks the body and may turn it into Refused.
 */
#include "pairing_service.h"

#include "platform/app_context.h"
#include "platform/logging.h"
#include "progress/access_service.h"
#include "protocol/api.h"

#include <QUrl>
#include <nlohmann/json.hpp>

namespace pw {

namespace {

using json = nlohmann::json;

// The reader waits on the screen for these answers.
constexpr int kPairingTimeoutMs = 10000;

struct Call
{
    // Each path through post sets this before it returns.
    PairingService::Outcome outcome = PairingService::Outcome::Refused;
    HttpResponse response;
};

// A POST with the session token (logging in first when there is none).
QCoro::Task<Call> post(std::shared_ptr<AppContext> ctx, const char *path, QByteArray body)
{
    Call call;
    const QString base = co_await AccessService::getApiBase(ctx);
    if (base.isEmpty()) {
        call.outcome = PairingService::Outcome::Offline;
        co_return call;
    }
    const std::optional<QString> token = co_await AccessService::_ensureToken(ctx, base);
    if (!token || token->isEmpty()) {
        call.outcome = PairingService::Outcome::NoSession;
        co_return call;
    }
    std::shared_ptr<HttpClient> http = ctx->http;
    const HttpHeaders headers{{QByteArray("Authorization"), "Bearer " + token->toUtf8()}};
    // The path pointer is first read here, after two awaits, so a caller must pass text that lives
    // that long; both callers pass constants.
    call.response = co_await http->postJson(QUrl(base + QLatin1String(path)), body, headers, kPairingTimeoutMs,
                                            ctx->httpSettings.answerMaxBytes);
    if (!call.response.transportOk()) {
        qCDebug(lcProgress).noquote() << "Pairing call failed:" << call.response.error;
        call.outcome = PairingService::Outcome::Unreachable;
    } else if (call.response.status == 200) {
        call.outcome = PairingService::Outcome::Done;
    } else {
        // Parsing without exceptions: a body that is not JSON gives a discarded value, which is
        // not an object.
        const json answer = json::parse(call.response.body.constBegin(), call.response.body.constEnd(), nullptr, false);
        // The status alone does not decide, since a server without this path can answer 404 too. A
        // 404 with an HTML page becomes Refused.
        const bool unknownCode = call.response.status == 404 && answer.is_object() &&
                                 answer.value(api::kError, std::string()) == api::kErrorCodeUnknownOrExpired;
        qCDebug(lcProgress) << "Pairing call answered with status" << call.response.status;
        call.outcome = unknownCode ? PairingService::Outcome::WrongOrExpired : PairingService::Outcome::Refused;
    }
    co_return call;
}

} // namespace

QCoro::Task<PairingService::CodeResult> PairingService::requestCode(std::shared_ptr<AppContext> ctx)
{
    CodeResult result;
    const Call call = co_await post(ctx, api::kPairCodePath, QByteArrayLiteral("{}"));
    result.outcome = call.outcome;
    result.status = call.response.status;
    if (call.outcome != Outcome::Done)
        co_return result;
    const json answer = json::parse(call.response.body.constBegin(), call.response.body.constEnd(), nullptr, false);
    const auto code = answer.is_object() ? answer.find(api::kCode) : answer.end();
    const auto expires = answer.is_object() ? answer.find(api::kExpiresIn) : answer.end();
    // A code is short plain text; anything else is not shown to the reader.
    if (code == answer.end() || !code->is_string() || code->get_ref<const std::string &>().empty() ||
        code->get_ref<const std::string &>().size() > size_t(kMaxCodeLength) || expires == answer.end() ||
        !expires->is_number_integer() || expires->get<qint64>() <= 0) {
        qCDebug(lcProgress) << "Pairing code answer not understood";
        // Replaces the Done taken from post; the status stays 200, so the caller can tell this
        // from a refusal by status.
        result.outcome = Outcome::Refused;
        co_return result;
    }
    const QString text = QString::fromStdString(code->get<std::string>());
    for (const QChar c : text) {
        // Accepts "!" (0x21) to "~" (0x7e), so a space, a line break or an accented letter refuses
        // the whole code. "ABCDE-FGHJK" passes.
        if (c.unicode() < 0x21 || c.unicode() > 0x7e) {
            result.outcome = Outcome::Refused;
            co_return result;
        }
    }
    // Filled in only after the last check, so a result that is not Done has an empty code and zero
    // seconds.
    result.code = text;
    result.validSeconds = expires->get<qint64>();
    co_return result;
}

QCoro::Task<PairingService::LinkResult> PairingService::redeemCode(std::shared_ptr<AppContext> ctx, QString code)
{
    LinkResult result;
    const QString trimmed = code.trimmed();
    // An overlong code is treated like an empty one: 33 characters after trimming end here, with
    // nothing sent and the status still 0.
    if (trimmed.isEmpty() || trimmed.size() > kMaxCodeLength) {
        result.outcome = Outcome::WrongOrExpired;
        co_return result;
    }
    json body = json::object();
    body[api::kCode] = trimmed.toStdString();
    const Call call = co_await post(ctx, api::kPairPath, QByteArray::fromStdString(body.dump()));
    result.outcome = call.outcome;
    result.status = call.response.status;
    co_return result;
}

} // namespace pw
