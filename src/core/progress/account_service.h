#pragma once

#include "platform/result.h"

#include <QCoro/QCoroTask>
#include <memory>

namespace pw {

struct AppContext;

// Leaving: log-out and account deletion. Both clear the whole preferences
// store (reading record, server address, update settings, sync state) and
// never touch the secure store (device id, session token, theme).
class AccountService
{
  public:
    enum class ServerAnswer
    {
        NotAsked,     // offline, or no session token to ask with
        Confirmed,    // the server answered 200
        NotConfirmed, // no answer, another status, or no such path on the server
    };

    // Clears the preferences store; a failure when the cleared store could
    // not be written (the file then still holds the old values).
    static Status logOut(AppContext &ctx);

    // With a server address and a stored session token, asks the server to
    // delete the account (POST /api/v1/account/delete, bearer token, body
    // {"deviceId": device id}, 10 s), then clears the preferences store
    // whatever the answer. The address is read before the store is cleared.
    static QCoro::Task<Result<ServerAnswer>> deleteAccount(std::shared_ptr<AppContext> ctx);

    // The server request alone; never throws.
    static QCoro::Task<ServerAnswer> _requestServerDeletion(std::shared_ptr<AppContext> ctx);
};

} // namespace pw
