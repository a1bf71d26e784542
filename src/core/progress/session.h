#pragma once

#include "platform/result.h"
#include "progress/account_service.h"
#include "progress/pairing_service.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <memory>

namespace pw {

struct AppContext;

// The reader's standing with the server over one platform context: the
// device's identity, the address in use, the session token, pairing, and
// leaving (log-out, account deletion). The rules are AccessService's,
// PairingService's and AccountService's; this owner says what changed.
//
// `signedIn` is whether a token issued by the address in use is held. It is
// read after every login (the main screen's refresh at start is the first),
// on `check`, and whenever the stored address changes or the store is
// cleared; making the owner reads nothing, so the start asks the secure store
// no more than before.
class Session : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY signedInChanged)
  public:
    explicit Session(std::shared_ptr<AppContext> context, QObject *parent = nullptr);
    ~Session() override;

    bool signedIn() const { return m_signedIn; }
    // The address in use: the stored one (the empty text: offline) or the build's default.
    QString apiBase() const;
    QCoro::Task<Result<QString>> deviceId();

    // A forced login when a server is configured; nothing offline.
    QCoro::Task<void> refresh();
    // Reads the token store again (no server asked) and announces a change.
    QCoro::Task<void> check();

    QCoro::Task<PairingService::CodeResult> requestPairingCode();
    QCoro::Task<PairingService::LinkResult> redeemPairingCode(QString code);

    // Clears the preferences store (see AccountService) and says `loggedOut`
    // when it was written.
    [[nodiscard]] Status logOut();
    // Asks the server to delete the account, then clears the store whatever
    // it answered; `loggedOut` once the store is cleared.
    QCoro::Task<Result<AccountService::ServerAnswer>> deleteAccount();

  Q_SIGNALS:
    void signedInChanged();
    // The reader's data was cleared by a log-out or an account deletion.
    void loggedOut();

  private:
    void take(bool signedIn);
    std::shared_ptr<AppContext> m_ctx;
    bool m_signedIn = false;
};

} // namespace pw
