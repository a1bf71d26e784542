#include "update_service.h"

namespace pw {

QCoro::Task<UpdateInfo> UpdateService::checkForUpdate(bool force)
{
    Q_UNUSED(force);
    co_return UpdateInfo{};
}

} // namespace pw
