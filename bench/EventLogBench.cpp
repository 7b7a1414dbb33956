// Downloading a full event log (1024 records) from a simulated fuel controller at
// 115200 bit/s with wire time emulated, compared with what the frames alone take on the
// wire (the download makes no pauses of its own). Target: within 1.10 x that floor.
// Both record sizes: 64 bytes (DOZE-1.31, names and versions) and 40 bytes (DOZE-1.20).
//
//   event_log_bench [--runs N]     (default 3 runs of each, median and worst reported)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/app/Log.h"
#include "core/link/DeviceType.h"
#include "core/link/ModbusFrame.h"
#include "core/link/ModbusLink.h"
#include "core/platform/SerialPort.h"
#include "core/eventlog/EventLogDownload.h"
#include "sim/Behaviours.h"
#include "sim/DeviceRegisters.h"
#include "sim/EventLog.h"
#include "sim/PtyEndpoint.h"
#include "sim/SimOptions.h"
#include "sim/VirtualDevice.h"

namespace {

using namespace zr;
using Clock = std::chrono::steady_clock;

constexpr double kTarget = 1.10;
// Address, function code, start register, register count and checksum make up a Modbus RTU read
// request: 1 + 1 + 2 + 2 + 2 bytes.
constexpr std::size_t kRequestBytes = 8;
// Handed to the download as its speed index, next to the 115200 in setup.line; the two have to
// change together.
constexpr int kSpeed115200 = 4;

// Keeps error lines only and drops the rest, so that a failed run can say why. Every run gets a
// fresh one.
struct Errors final : app::Log {
    void write(const std::string& text, int colour) override {
        if (colour == app::kLogError) errors += text + "; ";
    }
    std::string errors;
};

// One request and one answer per record, with no gaps between frames. A register holds two bytes,
// so a 64-byte record is 32 registers: with a 69-byte answer and 10 bits a character, 1024 x 77
// characters at 115200 bit/s take about 6.84 s.
double floorSeconds(std::size_t recordBytes, const platform::LineSettings& line) {
    const std::size_t chars =
        eventlog::kEventLogRecords *
        (kRequestBytes + link::readAnswerLength(static_cast<std::uint16_t>(recordBytes / 2)));
    return static_cast<double>(chars * line.bitsPerCharacter()) / line.baud;
}

struct Figures {
    // In run order until main sorts them.
    std::vector<double> seconds;
    double floor = 0;
    // Empty when every run succeeded. It has to be checked before seconds is used, which stays
    // empty if the port did not open.
    std::string failure;
};

Figures measure(const std::string& version, int runs) {
    Figures f;
    sim::DeviceSetup setup;
    setup.typeCode = 53;
    setup.version = version;
    setup.line = {115200, platform::FrameFormat::N1};
    sim::VirtualDevice device(setup);
    sim::installBehaviours(device, platform::Clock::system());
    sim::fillEventLog(*device.eventLog(), sim::EventLogFill::Full, setup.address, version);
    // Decides the device's register, the input's surname mode and the record size behind the
    // floor. All three must agree, or the measured time and the floor describe different records.
    const bool names = version == "DOZE-1.31";
    device.withMemory([names](sim::RegisterMemory& m) { m.setWord(sim::kRegSurnameMode, names); });
    sim::PtyEndpoint endpoint(device, {.linkPath = "", .wireTime = true});
    platform::SerialPort port;
    if (port.open(endpoint.path(), setup.line) != platform::OpenError::None) {
        f.failure = "cannot open " + endpoint.path();
        return f;
    }
    link::ModbusLink modbus(port);
    modbus.setAddress(setup.address);

    // Filled in by hand from the simulator's setup, so a change to the setup must be carried over
    // here.
    eventlog::ReadLogInput in;
    in.typeCode = setup.typeCode;
    in.firmwareVersion = link::parseFirmwareVersion(version);
    in.surnameMode = names;
    in.speedIndex = kSpeed115200;
    in.versionRead = true;
    // Each run saves to this same path; it is removed after the loop, which a failed run leaves by
    // break and not by return.
    const auto file = std::filesystem::temp_directory_path() / "event_log_bench_LogList.txt";
    f.floor = floorSeconds(eventlog::eventLogRecordBytes(in.typeCode, in.firmwareVersion, names),
                           setup.line);
    for (int run = 0; run < runs; ++run) {
        Errors log;
        cards::TransferProgress progress;
        const auto t0 = Clock::now();
        const auto r = eventlog::saveEventLog(modbus, log, progress, in, file);
        f.seconds.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
        // A saved file is not enough: a log shorter than 1024 records would look faster than it
        // is.
        if (r.outcome != eventlog::SaveLogOutcome::Saved || r.lines != eventlog::kEventLogRecords) {
            f.failure = "the download gave " + std::to_string(r.lines) + " lines: " + log.errors;
            break;
        }
    }
    std::filesystem::remove(file);
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 3;
    // Text that is not a number gives 0 and is raised to 1, so there is at least one time to take
    // the median of.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
    std::printf("event log, 1024 records at 115200 bit/s, wire time emulated, %d runs:\n", runs);
    for (const char* version : {"DOZE-1.31", "DOZE-1.20"}) {
        Figures f = measure(version, runs);
        if (!f.failure.empty()) {
            std::fprintf(stderr, "%s: %s\n", version, f.failure.c_str());
            return 1;
        }
        // Sorting puts the median in the middle and the worst time at the back. With an even count
        // the upper middle is taken: of 4 runs, the third.
        std::sort(f.seconds.begin(), f.seconds.end());
        const double median = f.seconds[f.seconds.size() / 2];
        const double ratio = median / f.floor;
        std::printf(
            "  %s (%s records)  median %.3f s  worst %.3f s  floor %.3f s  ratio %.3f  "
            "target <= %.2f: %s\n",
            version, std::string(version) == "DOZE-1.31" ? "64-byte" : "40-byte", median,
            f.seconds.back(), f.floor, ratio, kTarget, ratio <= kTarget ? "met" : "MISSED");
    }
    // A missed target is only printed; status 1 is kept for a download that failed.
    return 0;
}
