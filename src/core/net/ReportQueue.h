#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/app/Log.h"
#include "core/net/HttpMessages.h"
#include "core/net/PendingReports.h"

namespace zr::net {

// Sends the production reports of written tags on a thread of its own, so that neither
// the window nor the device line ever waits for the production database. Tags are
// reported in the order they were written, each with its three reports in order:
// registration, programming started, programming finished. A report that fails is
// logged and the next one goes out all the same.
//
// With a pending-reports file, the reports not sent yet are kept there as the queue
// goes (so that neither the end of the program nor a crash loses a tag), the reports
// found there at the start go out first, in their order, each once, and what is still
// waiting at the end stays there for the next start.
class ReportQueue {
  public:
    // At exit the reports still queued get `exitGrace` all together; what is not sent by
    // then is given up (kept in the pending-reports file when there is one).
    static constexpr std::chrono::milliseconds kExitGrace{5000};

    // `host` is the report server's setting ("host[:port]", empty when there is none);
    // `executor` the name of the person programming; `log` must take lines from any
    // thread; `pendingFile` the file of reports not sent yet (none when empty).
    ReportQueue(std::string host, std::string executor, app::Log& log, NetTimeouts timeouts = {},
                std::chrono::milliseconds exitGrace = kExitGrace,
                std::filesystem::path pendingFile = {});
    // Stops the queue when stop() was not called, and logs what it says.
    ~ReportQueue();
    ReportQueue(const ReportQueue&) = delete;
    ReportQueue& operator=(const ReportQueue&) = delete;

    // A tag now carries this serial number.
    void reportTag(std::uint32_t serial);
    // Returns once every tag queued so far has been reported.
    void waitUntilIdle();

    // What was left when the queue stopped.
    struct Left {
        std::vector<PendingTag> tags;  // whose reports did not all go out
        std::filesystem::path file;    // where they are kept (empty: nowhere)
        bool kept = false;             // the file holds them
        std::string error;             // why it does not
    };
    // Sends what is still queued within the grace, then ends the queue's thread. Later
    // calls return the same.
    Left stop();
    // What to tell the user of `left`: empty when nothing waits.
    static std::string leftText(const Left& left);

  private:
    void run();
    // Sends the reports of `tag` that have not gone out; stops early when the queue is
    // given up, with `tag` telling how far it came.
    void send(PendingTag& tag);
    // The file holds what waits now: `current` (being sent) and the queue.
    void keep(const std::optional<PendingTag>& current);
    void loadPending();

    const std::string host_;
    const std::string executor_;
    app::Log& log_;
    const NetTimeouts timeouts_;
    const std::chrono::milliseconds exitGrace_;
    const std::filesystem::path pendingFile_;
    std::atomic<bool> giveUp_{false};

    // The queue's thread only.
    std::vector<PendingTag> kept_;  // what the file holds
    bool keepFailed_ = false;       // said once

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<PendingTag> queue_;
    bool busy_ = false;
    bool stopping_ = false;
    std::optional<Left> left_;
    std::thread thread_;
};

}  // namespace zr::net
