#pragma once

#include <atomic>
#include <string>
#include <thread>

#include "core/platform/LineSettings.h"

namespace zr::sim {

class VirtualDevice;

// A virtual device behind a pseudo-terminal. The program opens the slave side (or a
// link to it) like any serial port; this end reads the master side, cuts frames, and
// answers only while the line settings the program chose match the device's own.
//
// On a Linux pty the master sees the speed, PARODD and CSTOPB of the program's side,
// but the driver forces CS8 and clears PARENB: 8-O-1 and 8-N-2 can be told apart,
// 8-E-1 cannot be told from 8-N-1, and the two count as one here.
class PtyEndpoint {
public:
    struct Options {
        std::string linkPath;   // a symbolic link to the slave, made and removed by us
        bool wireTime = false;  // answer no sooner than the bytes would take on a real line
    };

    PtyEndpoint(VirtualDevice& device, Options options);
    ~PtyEndpoint();
    PtyEndpoint(const PtyEndpoint&) = delete;
    PtyEndpoint& operator=(const PtyEndpoint&) = delete;

    // The path the program opens: the link when one was asked for, else the slave.
    const std::string& path() const { return options_.linkPath.empty() ? slavePath_ : options_.linkPath; }
    const std::string& slavePath() const { return slavePath_; }

    // The line settings the program's side has now, as far as a pty can tell.
    platform::LineSettings observedLine() const;
    static bool sameLine(const platform::LineSettings& a, const platform::LineSettings& b);
    // Whether the device takes frames sent at `line`: at its own settings, and, while it is
    // stuck in its firmware loader, also at the loader's 115200 bit/s, 8-N-1.
    bool hears(const platform::LineSettings& line) const;

    // The pty was closed by the device's `hangUpAfter` fault.
    bool hungUp() const { return hungUp_; }

  private:
    void serve();

    VirtualDevice& device_;
    Options options_;
    int master_ = -1;
    int slaveKeeper_ = -1;  // keeps the slave open so the master never sees a hang-up
    int wake_[2] = {-1, -1};
    std::string slavePath_;
    std::atomic<bool> hungUp_{false};
    std::thread thread_;
};

}  // namespace zr::sim
