#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "cli/CliContext.h"
#include "cli/JsonOutput.h"
#include "core/cards/CardTransfer.h"
#include "core/fleet/DeviceReading.h"
#include "core/platform/LineSettings.h"
#include "core/session/LineScan.h"

namespace zr::cli {

// Standard error shared by the device threads of several lines: log lines whole, each
// after its line's prefix, and below them one progress line for all lines, redrawn in
// place (only when somebody watches the terminal).
class SharedTerminal {
  public:
    SharedTerminal();
    ~SharedTerminal();
    void log(const std::string& prefix, const std::string& text);
    std::size_t addSlot();
    void setStatus(std::size_t slot, std::string text);
    // Takes the progress line away for good (before the summary).
    void finish();

  private:
    void clearLine();
    void drawLine();

    std::mutex mutex_;
    std::vector<std::string> slots_;
    bool shown_;
    bool drawn_ = false;
};

// What runs on one line: its port, its link and where it reports, and the line settings
// the device is served at.
struct LineSession {
    std::string port;
    link::ModbusLink& link;
    app::Log& log;
    cards::TransferProgress& progress;
    platform::Clock& clock;
    platform::LineSettings line;
    int speedIndex;
};

// One device's part of a run: where it was, who it was, what became of it.
struct DeviceRun {
    std::string port;
    std::uint8_t address = 0;
    std::optional<fleet::IdentifiedDevice> device;
    std::string outcome;  // the JSON outcome name: "verified", "complete", "failed" ...
    std::string result;   // the summary table's words for it, in the language of the run
    std::string details;  // the table's last column
    bool ok = false;      // counts as done for the exit code
    bool skipped = false; // neither done nor failed: the device was not meant
    Json json = Json::object();  // the command's own keys of the device's JSON line
    std::vector<std::string> lines;  // results printed before the table (a dry run's changes)
};

// Which devices a command serves: the device at --addr on --port, the devices at the
// addresses of --addrs, or with --scan every device the line scan finds (each served at
// the speed and format it answered at), on every port of --ports (one thread per port,
// the devices of a line one after another).
struct FleetPlan {
    std::vector<std::string> ports;
    std::vector<std::uint8_t> addresses;
    bool several = false;  // more than one device may be served: log lines carry prefixes
    // --scan: the addresses of --addrs (every one without it), at the speeds of --speeds
    // and the formats of --formats (the global --baud and --format without them).
    std::optional<session::ScanPlan> scan;
};

// Takes --addrs, --ports, --scan, --speeds and --formats out of `args`; false with
// `error` set on a bad one. Without them the plan is the device the global options name.
bool takeFleetOptions(CliContext& c, std::vector<std::string>& args, FleetPlan& plan,
                      std::string& error);

using DeviceTask = std::function<void(LineSession& line, DeviceRun& run)>;

// Runs `task` for every device of the plan once it is identified; a device that does
// not answer fails with a message and the next one follows; a failing line never stops
// the others. Each finished device goes to `finished` (one at a time, as they end).
std::vector<DeviceRun> runFleet(CliContext& c, const FleetPlan& plan, const DeviceTask& task,
                                const std::function<void(const DeviceRun&)>& finished);

// The JSON line of a device: {"kind": "device", "port", "address", "device", "outcome",
// ...the command's own keys}.
Json deviceRunJson(const DeviceRun& run);
// The last JSON line: {"kind": "summary", "devices", "done", "failed", "skipped"}.
Json summaryJson(const std::vector<DeviceRun>& runs);
// The summary table on standard output.
void printSummaryTable(std::ostream& out, const std::vector<DeviceRun>& runs);
// 0 when every device meant was served, 1 when one failed or none was meant.
int fleetExitCode(const std::vector<DeviceRun>& runs);

}  // namespace zr::cli
