#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "core/firmware/UpdateClient.h"

namespace zr::firmware {

// One update-server job on a short-lived thread of its own, started at once and ended
// after its one pass. It owns its connection, so that cancel() from another thread ends
// any wait on the server at once.
class TUpdateFirmware {
  public:
    using Work = std::function<void(UpdateConnection&)>;
    TUpdateFirmware(UpdateServer server, Work work);
    // Cancels the job and waits a moment for it; a job still busy then (a host name
    // that takes the resolver long) is left to end by itself: it owns all it touches.
    ~TUpdateFirmware();
    TUpdateFirmware(const TUpdateFirmware&) = delete;
    TUpdateFirmware& operator=(const TUpdateFirmware&) = delete;

    void cancel();
    bool finished() const;
    // True when the job ended within `timeout`.
    bool wait(std::chrono::milliseconds timeout) const;

  private:
    struct Shared {
        explicit Shared(UpdateServer server) : connection(std::move(server)) {}
        UpdateConnection connection;
        mutable std::mutex mutex;
        mutable std::condition_variable ended;
        bool done = false;
    };
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
};

}  // namespace zr::firmware
