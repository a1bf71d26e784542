#include "sync_service.h"

namespace pw {

SyncService &SyncService::instance()
{
    static SyncService *s = new SyncService;
    return *s;
}

QCoro::Task<void> SyncService::init()
{
    ++m_initCount;
    co_return;
}

QCoro::Task<bool> SyncService::fullMerge() { co_return true; }

QCoro::Task<void> SyncService::sync() { co_return; }

QCoro::Task<void> SyncService::runStartupSequence()
{
    co_await init();
    bool merged = false;
    try {
        merged = co_await fullMerge();
        merged = true; // completed normally, whatever its result
    } catch (...) {
        merged = false;
    }
    if (merged)
        co_await sync();
}

} // namespace pw
