/*
 * Keeps one flag, whether a session token is held for the server address in use, and renews it
 * after whatever may change it. Login and pairing run in their services and then go through check,
 * which reads the token store and hands the answer to take; take signals only a real change. The
 * coroutines copy the context and hold a guarded pointer to the owner, since the owner may be gone
 * when a wait ends.
 */
#include "session.h"

#include "platform/app_context.h"
#include "progress/access_service.h"
#include "protocol/pref_keys.h"

#include <QPointer>

namespace pw {

Session::Session(std::shared_ptr<AppContext> context, QObject *parent) : QObject(parent), m_ctx(std::move(context))
{
    connect(m_ctx->prefs.get(), &PreferencesStore::changed, this, [this](const QString &key) {
        // An empty key: the whole store was cleared.
        if (key.isEmpty() || key == QLatin1String(keys::kApiBaseUrl)) {
            auto reading = check();
            Q_UNUSED(reading);
        }
    });
}

Session::~Session() = default;

QString Session::apiBase() const { return AccessService::apiBaseIn(*m_ctx); }

QCoro::Task<Result<QString>> Session::deviceId() { return AccessService::getDeviceId(m_ctx); }

void Session::take(bool signedIn)
{
    if (signedIn == m_signedIn)
        return;
    m_signedIn = signedIn;
    Q_EMIT signedInChanged();
}

QCoro::Task<void> Session::check()
{
    QPointer<Session> self(this);
    const std::shared_ptr<AppContext> ctx = m_ctx;
    const QString base = AccessService::apiBaseIn(*ctx);
    // Stays false without an address: offline counts as signed out, and the token store is not
    // asked.
    bool held = false;
    if (!base.isEmpty()) {
        // The address may change during this wait. That change starts a check of its own, so the
        // answer for the old address can be dropped.
        const QString token = co_await AccessService::storedToken(ctx, base);
        held = !token.isEmpty();
    }
    // Only the answer for the address still in use counts.
    if (self && AccessService::apiBaseIn(*ctx) == base)
        take(held);
}

QCoro::Task<void> Session::refresh()
{
    QPointer<Session> self(this);
    const std::shared_ptr<AppContext> ctx = m_ctx;
    co_await AccessService::refreshSession(ctx);
    if (self)
        co_await check();
}

QCoro::Task<PairingService::CodeResult> Session::requestPairingCode()
{
    QPointer<Session> self(this);
    const std::shared_ptr<AppContext> ctx = m_ctx;
    const PairingService::CodeResult result = co_await PairingService::requestCode(ctx);
    // Asking may have logged the device in.
    if (self)
        co_await check();
    co_return result;
}

QCoro::Task<PairingService::LinkResult> Session::redeemPairingCode(QString code)
{
    QPointer<Session> self(this);
    const std::shared_ptr<AppContext> ctx = m_ctx;
    const PairingService::LinkResult result = co_await PairingService::redeemCode(ctx, code);
    if (self)
        co_await check();
    co_return result;
}

Status Session::logOut()
{
    // signedIn is not touched here; a cleared store reaches the constructor's handler as an empty
    // key, and the check started there updates the flag.
    const Status cleared = AccountService::logOut(*m_ctx);
    if (cleared)
        Q_EMIT loggedOut();
    return cleared;
}

QCoro::Task<Result<AccountService::ServerAnswer>> Session::deleteAccount()
{
    QPointer<Session> self(this);
    const std::shared_ptr<AppContext> ctx = m_ctx;
    const Result<AccountService::ServerAnswer> done = co_await AccountService::deleteAccount(ctx);
    if (self && done)
        Q_EMIT self->loggedOut();
    co_return done;
}

} // namespace pw
