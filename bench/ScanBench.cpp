// Finding devices against a simulated RS-485 line with wire time emulated and every device
// at a latency of 5 ms: the line scan of everything (256 addresses x 5 speeds x 4 formats)
// on a line of five devices, one of them at FF, 9600 bit/s, 8-O-1; the scan of one speed
// and format over every address at 115200 bit/s; and the address search in modes 0 and 1
// with the device at the last setting it tries. The scan's time is compared with its floor:
// for every request, what it takes on the wire plus the answer time it was given.
// Run by hand: build/bench/scan_bench [--skip-full]
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/link/LinkState.h"
#include "core/platform/Clock.h"
#include "core/session/DeviceSession.h"
#include "core/session/LineScan.h"
#include "sim/SimLine.h"
#include "sim/SimOptions.h"

namespace {

using namespace zr;
using Seconds = std::chrono::duration<double>;
using platform::FrameFormat;

constexpr int kLatencyMs = 5;

sim::DeviceSetup device(std::uint8_t type, std::uint8_t address, int baud, FrameFormat format) {
    sim::DeviceSetup s;
    s.typeCode = type;
    s.version = sim::defaultVersion(type);
    s.address = address;
    s.line = {baud, format};
    s.serial = 100000u + address;
    s.latencyMs = kLatencyMs;
    return s;
}

// Devices on one pty, answering at the pace of a real line.
struct Line : sim::SimLine {
    explicit Line(const std::vector<sim::DeviceSetup>& setups) : SimLine(setups, {"", true}) {}
};

struct Quiet final : session::SessionEvents {
    void write(const std::string&, int) override {}
};

struct Session {
    explicit Session(Line& line) : session(state, platform::Clock::system(), events) {
        if (session.openPort(line.endpoint->path()) != platform::OpenError::None) {
            std::fprintf(stderr, "cannot open %s\n", line.endpoint->path().c_str());
            std::exit(1);
        }
        session.applyLineSettings(1, 0);
        state.linkIdle = true;
    }
    link::LinkState state;
    Quiet events;
    session::DeviceSession session;
};

// Returns false when the scan did not find what the line holds.
bool scanRow(const char* name, const std::vector<sim::DeviceSetup>& setups,
             const session::ScanPlan& plan) {
    Line line(setups);
    Session s(line);
    session::ScanObserver quiet;
    const auto start = std::chrono::steady_clock::now();
    const session::ScanResult r = s.session.scanLine(plan, quiet);
    const double took = Seconds(std::chrono::steady_clock::now() - start).count();
    const double floor = std::chrono::duration<double>(r.floor).count();
    const double answers = std::chrono::duration<double>(r.answerTimes).count();
    std::printf(
        "%-44s %8.2f s  floor %8.2f s  ratio %.3f  (answer times alone %8.2f s, %.3f)  probes %5d  "
        "found %zu of %zu\n",
        name, took, floor, took / floor, answers, took / answers, r.probed, r.devices.size(),
        setups.size());
    return r.devices.size() == setups.size() && r.warnings.empty();
}

bool searchRow(const char* name, int mode, std::uint8_t address) {
    Line line({device(72, address, 9600, FrameFormat::O1)});
    Session s(line);
    s.session.setAddress(0x01);
    const auto start = std::chrono::steady_clock::now();
    const bool found = s.session.search(mode);
    const double took = Seconds(std::chrono::steady_clock::now() - start).count();
    std::printf("%-44s %8.2f s  %s\n", name, took,
                found && s.session.address() == address ? "found" : "NOT FOUND");
    return found && s.session.address() == address;
}

}  // namespace

int main(int argc, char** argv) {
    const bool skipFull = argc > 1 && std::strcmp(argv[1], "--skip-full") == 0;
    bool ok = true;
    std::printf("wire time emulated, every device answering after %d ms; margin %lld ms\n",
                kLatencyMs, static_cast<long long>(link::kTurnaroundMargin.count()));

    session::ScanPlan one = session::ScanPlan::everything();
    one.speeds = {115200};
    one.formats = {FrameFormat::N1};
    ok = scanRow("one speed and format, 01..FF at 115200 8N1",
                 {device(63, 0x7F, 115200, FrameFormat::N1)}, one) &&
         ok;
    ok = searchRow("search mode 0, device at F8 9600 8-O-1", 0, 0xF8) && ok;
    ok = searchRow("search mode 1, device at F9 9600 8-O-1", 1, 0xF9) && ok;
    if (!skipFull) {
        // A pty takes no even parity: asked for 8-E-1 right after 8-N-1 at one speed it
        // changes nothing and the port refuses, and the scan would pass those settings
        // over. In this order every one of the 20 settings is probed (8-E-1 as 8-N-1).
        session::ScanPlan everything = session::ScanPlan::everything();
        everything.formats = {FrameFormat::N1, FrameFormat::N2, FrameFormat::E1, FrameFormat::O1};
        ok =
            scanRow(
                "everything, five devices (FF at 9600 8-O-1)",
                {device(63, 0xF0, 115200, FrameFormat::N1),
                 device(53, 0xD0, 19200, FrameFormat::O1), device(64, 0xD3, 57600, FrameFormat::N2),
                 device(52, 0x01, 38400, FrameFormat::N1), device(72, 0xFF, 9600, FrameFormat::O1)},
                everything) &&
            ok;
    }
    return ok ? 0 : 1;
}
