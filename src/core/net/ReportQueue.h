#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "core/app/Log.h"
#include "core/net/HttpMessages.h"

namespace zr::net {

// Sends the production reports of written tags on a thread of its own, so that neither
// the window nor the device line ever waits for the production database. Tags are
// reported in the order they were written, each with its three reports in order:
// registration, programming started, programming finished. A report that fails is
// logged and the next one goes out all the same.
class ReportQueue {
  public:
    // `host` is the report server's setting ("host[:port]", empty when there is none);
    // `executor` the name of the person programming; `log` must take lines from any
    // thread.
    // At exit the reports still queued get `exitGrace` all together; what is not sent by
    // then is given up, and the tags it was for are logged.
    static constexpr std::chrono::milliseconds kExitGrace{5000};

    ReportQueue(std::string host, std::string executor, app::Log& log, NetTimeouts timeouts = {},
                std::chrono::milliseconds exitGrace = kExitGrace);
    // Sends what is still queued within the grace, then ends.
    ~ReportQueue();
    ReportQueue(const ReportQueue&) = delete;
    ReportQueue& operator=(const ReportQueue&) = delete;

    // A tag now carries this serial number.
    void reportTag(std::uint32_t serial);
    // Returns once every tag queued so far has been reported.
    void waitUntilIdle();

  private:
    void run();
    // False when the reports of the tag were given up before all three went out.
    bool sendAll(std::uint32_t serial);

    const std::string host_;
    const std::string executor_;
    app::Log& log_;
    const NetTimeouts timeouts_;
    const std::chrono::milliseconds exitGrace_;
    std::atomic<bool> giveUp_{false};

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::uint32_t> queue_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace zr::net
