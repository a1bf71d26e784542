#pragma once

#include <QString>
#include <QCoro/QCoroTask>
#include <memory>

namespace pw {

struct AppContext;

// Linking a second installation to the reader's account on the server: one
// installation asks for a short-lived code, the other sends it back. After a
// link the server merges the two installations' reading records at their
// next sync.
class PairingService
{
  public:
    enum class Outcome
    {
        Done,           // a code was issued, or the link was made
        Offline,        // no server address: nothing was asked
        NoSession,      // no session token and the login failed
        Unreachable,    // no answer (connection, time-out)
        WrongOrExpired, // the server knows no such code, or it has expired
        Refused,        // another status, or an answer that is not what was asked for
    };

    struct CodeResult
    {
        Outcome outcome = Outcome::Refused;
        QString code;            // as the server wrote it ("ABCDE-FGHJK")
        qint64 validSeconds = 0; // how long it stays valid from the answer
        int status = 0;          // the HTTP status when one came
    };
    struct LinkResult
    {
        Outcome outcome = Outcome::Refused;
        int status = 0;
    };

    // POST pair-code with the bearer token; the code and its validity.
    static QCoro::Task<CodeResult> requestCode(std::shared_ptr<AppContext> ctx);
    // POST pair {"code"} with the bearer token. The code is sent trimmed; an
    // empty one is WrongOrExpired without asking.
    static QCoro::Task<LinkResult> redeemCode(std::shared_ptr<AppContext> ctx, QString code);

    // The longest code accepted from the reader's keyboard.
    static constexpr int kMaxCodeLength = 32;
};

} // namespace pw
