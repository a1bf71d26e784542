#pragma once

#include <QObject>
#include <QCoro/QCoroTask>

namespace pw {

// Synchronises stored progress with the operator's server. One shared
// instance, created on first use and loaded once per start.
class SyncService : public QObject {
    Q_OBJECT
public:
    static SyncService &instance();

    // Loads what the service needs from the stores.
    QCoro::Task<void> init();
    // Two-way merge with the server; true when it completed normally.
    QCoro::Task<bool> fullMerge();
    QCoro::Task<void> sync();

    // Start-up sequence of the splash gate: init, then fullMerge, then sync
    // only when fullMerge completed normally. Failures are not shown.
    QCoro::Task<void> runStartupSequence();

    int initCount() const { return m_initCount; }

private:
    SyncService() = default;
    int m_initCount = 0;
};

} // namespace pw
