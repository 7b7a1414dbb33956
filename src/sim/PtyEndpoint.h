#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "core/platform/LineSettings.h"

namespace zr::sim {

class VirtualDevice;

// A virtual device, or an RS-485 line of several, behind a pseudo-terminal. The program
// opens the slave side (or a link to it) like any serial port; this end reads the master
// side, cuts frames, and hands each to every device whose own line settings match the
// ones the program chose. Each device answers only its own address, after its own
// latency; two that answer the same frame talk over each other, and the program gets
// their answers mixed into bytes that fail the frame check, as two transmitters on one
// pair would give.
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

    // The devices are not owned; they must outlive the endpoint. At most kMaxDevices.
    PtyEndpoint(VirtualDevice& device, Options options);
    PtyEndpoint(std::vector<VirtualDevice*> devices, Options options);
    ~PtyEndpoint();

    // The unit loads of a standard RS-485 line.
    static constexpr std::size_t kMaxDevices = 32;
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
    static bool hears(const VirtualDevice& device, const platform::LineSettings& line);

    // The pty was closed by the device's `hangUpAfter` fault.
    bool hungUp() const { return hungUp_; }

  private:
    void serve();

    std::vector<VirtualDevice*> devices_;
    Options options_;
    int master_ = -1;
    int slaveKeeper_ = -1;  // keeps the slave open so the master never sees a hang-up
    int wake_[2] = {-1, -1};
    std::string slavePath_;
    std::atomic<bool> hungUp_{false};
    std::thread thread_;
};

}  // namespace zr::sim
