#include "core/net/ReportQueue.h"

#include "core/net/ProductionReport.h"

namespace zr::net {

namespace {
// What a tag written in production reports: programming succeeded and was checked. Tags
// carry no firmware of their own, so the version is sent empty.
constexpr std::uint32_t kResultFlags = 1;
constexpr std::uint32_t kCheckFlags = 1;
}  // namespace

ReportQueue::ReportQueue(std::string host, std::string executor, app::Log& log,
                         NetTimeouts timeouts)
    : host_(std::move(host)), executor_(std::move(executor)), log_(log), timeouts_(timeouts) {
    thread_ = std::thread([this] { run(); });
}

ReportQueue::~ReportQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void ReportQueue::reportTag(std::uint32_t serial) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(serial);
    }
    changed_.notify_all();
}

void ReportQueue::waitUntilIdle() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

void ReportQueue::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;  // stopping, and nothing left to send
        const std::uint32_t serial = queue_.front();
        queue_.pop_front();
        busy_ = true;
        lock.unlock();
        sendAll(serial);
        lock.lock();
        busy_ = false;
        changed_.notify_all();
    }
}

void ReportQueue::sendAll(std::uint32_t serial) {
    sendReport(host_, registrationQuery(serial, executor_), log_, timeouts_);
    sendReport(host_, startedQuery(serial, executor_, ""), log_, timeouts_);
    // This line reads the same in both languages.
    log_.info("Прошивающий: " + executor_ + " -> " + std::to_string(serial));
    sendReport(host_, finishedQuery(serial, executor_, "", kResultFlags, kCheckFlags), log_,
               timeouts_);
}

}  // namespace zr::net
