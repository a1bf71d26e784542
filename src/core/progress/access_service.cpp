#include "access_service.h"

namespace pw {

QCoro::Task<void> AccessService::refreshSession() { co_return; }

} // namespace pw
