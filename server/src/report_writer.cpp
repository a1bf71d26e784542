#include "report_writer.h"

#include <algorithm>
#include <chrono>

ReportWriter::ReportWriter(QString location, int timeoutMs)
    : location_(std::move(location)), timeoutMs_(timeoutMs), thread_([this] { run(); })
{
}

ReportWriter::~ReportWriter() { close(); }

std::shared_ptr<PendingAnswer> ReportWriter::submit(SectionReport report)
{
    auto answer = std::make_shared<PendingAnswer>();
    {
        const std::lock_guard lock(mutex_);
        if (closed_)
            return nullptr;
        queue_.push_back({std::move(report), answer});
    }
    wake_.notify_one();
    return answer;
}

void ReportWriter::close()
{
    {
        const std::lock_guard lock(mutex_);
        closed_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable())
        thread_.join();
}

void ReportWriter::run()
{
    QString error;
    std::unique_ptr<Database> db = Database::connect(location_, &error, timeoutMs_);
    std::unique_ptr<Store> store = db ? std::make_unique<Store>(*db) : nullptr;
    std::vector<Waiting> group;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return closed_ || !queue_.empty(); });
            if (queue_.empty())
                break; // closed, and every report answered
            // Under load (more than one report waiting), a moment more lets
            // others join the group: a commit costs several reports' inserts,
            // and every commit makes the workers' connections drop their page
            // caches. A lone report is written at once.
            if (queue_.size() > 1 && queue_.size() < kGather && !closed_) {
                lock.unlock();
                std::this_thread::sleep_for(kGatherWait);
                lock.lock();
            }
            const size_t n = std::min(queue_.size(), kMaxGroup);
            group.assign(std::make_move_iterator(queue_.begin()), std::make_move_iterator(queue_.begin() + n));
            queue_.erase(queue_.begin(), queue_.begin() + n);
        }
        if (store) {
            writeGroup(*store, group);
        } else {
            for (Waiting &w : group)
                w.answer->complete(HttpResponse::error(503, "storage_unavailable"));
        }
        group.clear();
    }
}

void ReportWriter::writeGroup(Store &store, std::vector<Waiting> &group)
{
    std::vector<SectionReport> reports;
    reports.reserve(group.size());
    for (const Waiting &w : group)
        reports.push_back(w.report);
    // As for a single request: a failure on a dropped connection is tried once
    // more on a fresh one (a restarted database); a statement that ran out of
    // time is not, so the answer comes within one time-out.
    Database &db = store.db();
    db.clearTimedOut();
    bool stored = store.addReports(reports);
    if (!stored && !db.timedOut()) {
        db.reset();
        stored = store.addReports(reports);
        if (!stored && !db.timedOut())
            db.reset();
    }
    for (Waiting &w : group)
        w.answer->complete(stored ? HttpResponse::json(200, QByteArrayLiteral("{\"ok\":true}"))
                                  : HttpResponse::error(503, "storage_unavailable"));
}
