#include "core/net/ReportQueue.h"

#include <vector>

#include "core/app/Language.h"
#include "core/net/ProductionReport.h"

namespace zr::net {

namespace {
// What a tag written in production reports: programming succeeded and was checked. Tags
// carry no firmware of their own, so the version is sent empty.
constexpr std::uint32_t kResultFlags = 1;
constexpr std::uint32_t kCheckFlags = 1;
}  // namespace

ReportQueue::ReportQueue(std::string host, std::string executor, app::Log& log,
                         NetTimeouts timeouts, std::chrono::milliseconds exitGrace)
    : host_(std::move(host)),
      executor_(std::move(executor)),
      log_(log),
      timeouts_(timeouts),
      exitGrace_(exitGrace) {
    thread_ = std::thread([this] { run(); });
}

ReportQueue::~ReportQueue() {
    {
        std::unique_lock lock(mutex_);
        stopping_ = true;
        changed_.notify_all();
        // A silent server would otherwise hold the program's exit for a minute and more
        // per tag: the time-outs are for one report while the program runs.
        if (!changed_.wait_for(lock, exitGrace_, [this] { return queue_.empty() && !busy_; }))
            giveUp_ = true;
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
    std::vector<std::uint32_t> unsent;
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) break;  // stopping, and nothing left to send
        const std::uint32_t serial = queue_.front();
        queue_.pop_front();
        if (giveUp_) {
            unsent.push_back(serial);
            continue;
        }
        busy_ = true;
        lock.unlock();
        const bool sent = sendAll(serial);
        lock.lock();
        busy_ = false;
        if (!sent) unsent.push_back(serial);
        changed_.notify_all();
    }
    lock.unlock();
    if (unsent.empty()) return;
    std::string serials;
    for (const std::uint32_t s : unsent) serials += (serials.empty() ? "" : ", ") + std::to_string(s);
    log_.error(app::tr2("Отчеты не отправлены при выходе, метки: ",
                        "Reports not sent at exit, tags: ") +
               serials);
}

bool ReportQueue::sendAll(std::uint32_t serial) {
    if (giveUp_) return false;
    sendReport(host_, registrationQuery(serial, executor_), log_, timeouts_, &giveUp_);
    if (giveUp_) return false;
    sendReport(host_, startedQuery(serial, executor_, ""), log_, timeouts_, &giveUp_);
    if (giveUp_) return false;
    // This line reads the same in both languages.
    log_.info("Прошивающий: " + executor_ + " -> " + std::to_string(serial));
    const bool confirmed =
        sendReport(host_, finishedQuery(serial, executor_, "", kResultFlags, kCheckFlags), log_,
                   timeouts_, &giveUp_);
    return confirmed || !giveUp_;
}

}  // namespace zr::net
