#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sim/EventLog.h"
#include "sim/PtyEndpoint.h"
#include "sim/VirtualDevice.h"

namespace zr::sim {

// One device of the line and how it behaves.
struct SimDeviceOptions {
    DeviceSetup device;
    bool silent = false;
    int loseCardBlock = -1;  // --lose-card-block: the card record block whose answer is lost
    int tagCycleMs = 0;      // --tag-cycle: a blank tag comes and goes every so often
    EventLogFill eventLog = EventLogFill::Sample;  // --event-log
    // --log-silent-at: the event-log record at which the device goes silent.
    int logSilentAt = -1;
    // --io-open, --io-shorted: test-register inputs held open or closed (bit 0 input 1).
    int ioOpen = 0;
    int ioShorted = 0;
    // --lose-rate, --corrupt-rate: answers in 1000 lost or sent with a spoilt CRC.
    int loseRatePermille = 0;
    int corruptRatePermille = 0;
    // --ignore-writes REG:N: writes are answered as done, but these registers keep what
    // they held.
    int ignoreWritesFirst = 0;
    int ignoreWritesCount = 0;
};

// zrsim's command line. The single-device options describe a line of one device, which
// is what the inherited part holds; `--device KEY=VALUE,...` entries describe a line of
// several and fill `line` instead.
struct SimOptions : SimDeviceOptions {
    PtyEndpoint::Options endpoint;
    std::string requestKey;  // --response-key: print its response key and end
    std::vector<SimDeviceOptions> line;

    // The devices behind the pty: the `--device` entries, or the one device.
    std::vector<SimDeviceOptions> devices() const;
};

// A device's answer delay when zrsim is not told otherwise: about what a device's firmware
// takes to see the end of a request and turn the line around.
inline constexpr int kDefaultLatencyMs = 3;

// The version text a device of this type reports when none is given.
std::string defaultVersion(std::uint8_t typeCode);

// Parses zrsim's command line; on a usage error returns nullopt and sets `error`.
std::optional<SimOptions> parseSimOptions(const std::vector<std::string>& args, std::string& error);

extern const char* const kSimUsage;

}  // namespace zr::sim
