#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "sim/VirtualDevice.h"

namespace zr::test {

// Pulls the port out from under the program once the device has given this many answers
// in all: `pull` closes the simulator's end of the pty, as a USB adapter pulled out, and
// the program's port then fails every read and write. Runs on a thread of its own, so
// that it strikes in the middle of whatever the program is doing.
class PortPuller {
  public:
    PortPuller(sim::VirtualDevice& device, int afterAnswers, std::function<void()> pull)
        : thread_([this, &device, afterAnswers, pull = std::move(pull)] {
              while (!stop_ && device.answerCount() < afterAnswers)
                  std::this_thread::sleep_for(std::chrono::microseconds(200));
              if (!stop_) {
                  pull();
                  pulled_ = true;
              }
          }) {}
    ~PortPuller() {
        stop_ = true;
        thread_.join();
    }
    PortPuller(const PortPuller&) = delete;
    PortPuller& operator=(const PortPuller&) = delete;

    bool pulled() const { return pulled_; }

  private:
    std::atomic<bool> stop_{false};
    std::atomic<bool> pulled_{false};
    std::thread thread_;
};

}  // namespace zr::test
