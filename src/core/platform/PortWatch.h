#pragma once

namespace zr::platform {

// Tells when serial ports come and go (a USB adapter plugged in or pulled out).
// On Linux a udev monitor of the tty subsystem: the caller watches `fd()` for reading
// (a socket notifier, poll) and then calls `drain()`. On Windows the window receives
// the device-change message itself and the watch has no descriptor.
class PortWatch {
  public:
    PortWatch();
    ~PortWatch();
    PortWatch(const PortWatch&) = delete;
    PortWatch& operator=(const PortWatch&) = delete;

    // -1 when no watch could be set up (no udev, no permission): ports are then only
    // seen when the link restarts for another reason.
    int fd() const;
    // Takes every pending notice; true when at least one port was added or removed.
    bool drain();

  private:
    struct Impl;
    Impl* impl_ = nullptr;
};

}  // namespace zr::platform
