#pragma once

#include <QCoro/QCoroTask>

namespace pw {

// Device identity, server base URL, session token and the read-progress store.
class AccessService {
public:
    // Renews the session token when a server base URL is configured.
    static QCoro::Task<void> refreshSession();
};

} // namespace pw
