#pragma once

#include "http_server.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <nlohmann/json.hpp>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>
#include <fcntl.h>
#include <unistd.h>

// One JSON line per answered request: never the query (it carries the device
// id), a header or a body. Lines are queued and written by a thread of their
// own, so a reader that stops reading the log never holds up a request: once
// the queue is full, lines are dropped and counted, and the count is written
// when the writer catches up.
class AccessLog
{
  public:
    static constexpr std::size_t kQueueLines = 8192;

    explicit AccessLog(const QString &target)
    {
        if (target == "off")
            return;
        if (target == "-" || target.isEmpty()) {
            fd_ = STDOUT_FILENO;
        } else {
            path_ = target;
            fd_ = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0640);
            ownFd_ = fd_ >= 0;
        }
        if (fd_ >= 0)
            writer_ = std::thread([this] { run(); });
    }
    ~AccessLog()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        if (writer_.joinable())
            writer_.join();
        if (ownFd_)
            ::close(fd_);
    }
    [[nodiscard]] bool failed() const { return fd_ < 0 && !path_.isEmpty(); }
    [[nodiscard]] std::uint64_t dropped() const { return droppedTotal_.load(); }

    void write(const HttpRequest &r, const HttpResponse &resp, qint64 bytes, double ms)
    {
        if (fd_ < 0)
            return;
        nlohmann::ordered_json j;
        j["time"] = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
        j["remote"] = r.remote.toString().toStdString();
        j["method"] = r.method.left(16).toStdString();
        j["path"] = QString::fromLatin1(r.path.left(200)).toStdString();
        j["status"] = resp.status;
        j["bytes"] = bytes;
        j["ms"] = std::round(ms * 1000) / 1000;
        std::string line = j.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + '\n';
        {
            std::lock_guard lock(mutex_);
            if (lines_.size() >= kQueueLines) {
                ++droppedSinceWrite_;
                droppedTotal_.fetch_add(1);
                return;
            }
            lines_.push_back(std::move(line));
        }
        wake_.notify_one();
    }

  private:
    void run()
    {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !lines_.empty(); });
            if (lines_.empty() && stopping_)
                return;
            std::string batch;
            while (!lines_.empty() && batch.size() < 64 * 1024) {
                batch += lines_.front();
                lines_.pop_front();
            }
            if (droppedSinceWrite_ > 0) {
                batch += "{\"event\":\"log_lines_dropped\",\"count\":" + std::to_string(droppedSinceWrite_) + "}\n";
                droppedSinceWrite_ = 0;
            }
            lock.unlock();
            for (std::size_t done = 0; done < batch.size();) {
                const ssize_t n = ::write(fd_, batch.data() + done, batch.size() - done);
                if (n <= 0) {
                    if (n < 0 && errno == EINTR)
                        continue;
                    break; // a closed reader: these lines are lost
                }
                done += static_cast<std::size_t>(n);
            }
            lock.lock();
        }
    }

    QString path_;
    int fd_ = -1;
    bool ownFd_ = false;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::string> lines_;
    std::uint64_t droppedSinceWrite_ = 0;
    std::atomic<std::uint64_t> droppedTotal_{0};
    bool stopping_ = false;
    std::thread writer_;
};

// Numeric option in [min, max], or nullopt.
