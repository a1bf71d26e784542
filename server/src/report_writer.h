#pragma once
// Section reports written in groups. A worker hands its report over and goes
// on with other connections; one thread writes whatever has gathered in one
// transaction and answers each report once that commit is done, or failed.
// A report is still answered only after it is stored; a thousand reports now
// share one commit instead of taking one each.

#include "http_server.h"
#include "store.h"

#include <QString>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

class ReportWriter
{
  public:
    // Connects to `location` on its own thread (a Qt SQL connection belongs to
    // the thread that made it), with the workers' statement time-out.
    ReportWriter(QString location, int timeoutMs);
    ~ReportWriter();
    ReportWriter(const ReportWriter &) = delete;
    ReportWriter &operator=(const ReportWriter &) = delete;

    // The answer to send for this report when its group is committed; nullptr
    // once the writer is closed (the caller then writes it itself).
    [[nodiscard]] std::shared_ptr<PendingAnswer> submit(SectionReport report);

    // Takes no more reports, writes and answers the ones waiting, and returns
    // when they are all answered.
    void close();

    // At most this many reports go into one transaction.
    static constexpr size_t kMaxGroup = 1024;
    // With more than one report waiting and fewer than kGather, the writer
    // waits this long for more before it writes them.
    static constexpr size_t kGather = 32;
    static constexpr std::chrono::microseconds kGatherWait{1000};

  private:
    struct Waiting
    {
        SectionReport report;
        std::shared_ptr<PendingAnswer> answer;
    };
    void run();
    void writeGroup(Store &store, std::vector<Waiting> &group);

    const QString location_;
    const int timeoutMs_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Waiting> queue_;
    bool closed_ = false;
    std::thread thread_;
};
