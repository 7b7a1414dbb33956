// Round trip of one-register reads against the simulator with wire time emulated,
// compared with what the bytes alone take on the wire, and the processor time the
// exchanges cost. Run by hand: build/bench/zr_link_roundtrip [--count N]
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/link/ModbusFrame.h"
#include "core/link/ModbusLink.h"
#include "core/link/ReplyTimeouts.h"
#include "core/platform/SerialPort.h"
#include "sim/PtyEndpoint.h"
#include "sim/VirtualDevice.h"

namespace {

using namespace zr;
using Seconds = std::chrono::duration<double>;

constexpr std::uint16_t kRegister = 0x0012;  // the type register every device holds
// Answers to these reads are dropped and their failures are not counted, so whatever the first
// exchanges cost extra stays out of the samples.
constexpr int kWarmUp = 20;
// Calling thread CPU / wall time while it waits for answers.
constexpr double kCpuShareTarget = 0.05;
// In seconds: the mean may exceed the wire-time floor by 1 ms.
constexpr double kAboveFloorTarget = 1e-3;

// Joins whole seconds and nanoseconds into one double. A single reading means little here; callers
// subtract two readings of the same clock.
double cpuSeconds(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Results of one measure() run. A port that would not open leaves failures equal to count and
// every time at 0; without wire time the floor also stays 0.
struct Figures {
    int baud = 0;
    int count = 0;
    int failures = 0;
    double floor = 0;  // seconds of wire time per transaction
    double mean = 0;   // seconds of wall time per transaction
    double median = 0;
    double p99 = 0;
    double processCpu = 0;  // seconds per transaction, simulator thread included
    double threadCpu = 0;   // seconds per transaction, the calling thread alone
};

// Needs count of at least 1, which main checks: the totals are divided by it and the sorted
// samples are indexed. The locals are destroyed in reverse order, so the port closes before the
// endpoint goes, and the endpoint goes before the device it was built on.
Figures measure(int baud, int count, bool wireTime) {
    sim::DeviceSetup setup;
    setup.line = {baud, platform::FrameFormat::N1};
    sim::VirtualDevice device(setup);
    sim::PtyEndpoint endpoint(device, {.linkPath = "", .wireTime = wireTime});
    platform::SerialPort port;
    Figures f;
    f.baud = baud;
    f.count = count;
    // Counting every exchange as failed makes main return 1 for this run.
    if (port.open(endpoint.path(), setup.line) != platform::OpenError::None) {
        f.failures = count;
        return f;
    }
    link::ModbusLink modbus(port);
    modbus.setAddress(setup.address);
    const auto timeout = link::readTimeout(platform::speedIndexOf(baud).value_or(1));
    std::uint16_t value = 0;
    for (int i = 0; i < kWarmUp; ++i) modbus.readOne(kRegister, timeout, value);

    // 8 request bytes and 7 answer bytes make 15. At 10 bits per 8N1 character that is 150 bits:
    // 1.302 ms at 115200 bit/s, 7.813 ms at 19200.
    const std::size_t bytes =
        link::buildReadRequest(setup.address, kRegister, 1).size() + link::readAnswerLength(1);
    if (wireTime) f.floor = static_cast<double>(bytes * setup.line.bitsPerCharacter()) / baud;

    std::vector<double> samples;
    // Reserved up front so that push_back does not reallocate inside the timed loop.
    samples.reserve(static_cast<std::size_t>(count));
    const double process0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const double thread0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        // A failed read keeps its sample, so a time-out also raises the mean and the percentiles.
        if (!modbus.readOne(kRegister, timeout, value).ok()) ++f.failures;
        samples.push_back(Seconds(std::chrono::steady_clock::now() - t0).count());
    }
    // Wall time spans the whole loop, clock readings and sample storage included; the median and
    // p99 come from the single samples instead.
    const double wall = Seconds(std::chrono::steady_clock::now() - start).count();
    f.processCpu = (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process0) / count;
    f.threadCpu = (cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - thread0) / count;
    f.mean = wall / count;
    std::sort(samples.begin(), samples.end());
    // With 1000 samples this is index 500, the upper of the two middle values.
    f.median = samples[samples.size() / 2];
    // With 1000 samples this is index 990: 990 samples sort before it and 9 after.
    f.p99 = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
    return f;
}

// A read of a register the device does not hold: the refusal is a 5-byte exception
// answer, which the link takes as soon as it is in instead of waiting for the 7 bytes
// a one-register answer has.
double refusalMean(int count) {
    sim::DeviceSetup setup;
    setup.line = {115200, platform::FrameFormat::N1};
    sim::VirtualDevice device(setup);
    sim::PtyEndpoint endpoint(device, {.linkPath = "", .wireTime = false});
    platform::SerialPort port;
    // A negative mean, which no timing can give, marks a port that did not open.
    if (port.open(endpoint.path(), setup.line) != platform::OpenError::None) return -1;
    link::ModbusLink modbus(port);
    modbus.setAddress(setup.address);
    std::uint16_t value = 0;
    const auto start = std::chrono::steady_clock::now();
    // The result is ignored because a refusal is the expected answer; just the time counts.
    for (int i = 0; i < count; ++i) modbus.readOne(0x0100, link::readTimeout(4), value);
    return Seconds(std::chrono::steady_clock::now() - start).count() / count;
}

// The rows have a floor to be judged against. The bare run has none, so it gets a sentence below
// the table instead of a row and a verdict.
void printTable(const std::vector<Figures>& rows, const Figures& bare) {
    std::printf(
        "One-register reads (function 3: 8-byte request, 7-byte answer), 8N1, simulator with wire "
        "time\n\n");
    std::printf("%7s %6s %9s %9s %9s %9s %11s %10s %10s %8s %8s  %s\n", "speed", "count", "mean",
                "median", "p99", "floor", "above floor", "proc CPU", "thread CPU", "proc %",
                "thread %", "target");
    for (const auto& f : rows) {
        const double above = f.mean - f.floor;
        const double threadShare = f.threadCpu / f.mean;
        // All three conditions must hold. At 115200 a mean of 1.9 ms is 0.598 ms above the floor
        // and passes on time; 2.4 ms is 1.098 ms above and gives MISSED.
        const bool met =
            f.failures == 0 && above <= kAboveFloorTarget && threadShare < kCpuShareTarget;
        // Figures are kept in seconds and scaled here to milliseconds or microseconds. The process
        // share may pass 100 %, since it adds up threads that can run at once.
        std::printf(
            "%7d %6d %6.3f ms %6.3f ms %6.3f ms %6.3f ms %8.3f ms %7.1f us %7.1f us %7.2f%% "
            "%7.2f%%  %s\n",
            f.baud, f.count, f.mean * 1e3, f.median * 1e3, f.p99 * 1e3, f.floor * 1e3, above * 1e3,
            f.processCpu * 1e6, f.threadCpu * 1e6, 100 * f.processCpu / f.mean, 100 * threadShare,
            met ? "met" : "MISSED");
        if (f.failures) std::printf("        %d of %d exchanges failed\n", f.failures, f.count);
    }
    std::printf(
        "\nThe same reads without wire time (the pty and the two threads alone): mean %.3f ms, "
        "median %.3f ms, p99 %.3f ms.\n",
        bare.mean * 1e3, bare.median * 1e3, bare.p99 * 1e3);
    std::printf(
        "\nfloor: (request + answer bytes) x bits per character / speed.\n"
        "above floor: mean - floor; target at most 1 ms.\n"
        "proc CPU: whole process per transaction, the simulator's serving thread included.\n"
        "thread CPU: the calling thread alone; thread %% is its share of the wall time, "
        "target under 5 %%.\n");
}

}  // namespace

// Returns 2 for a bad command line, 1 when an exchange in the tables failed, otherwise 0. A missed
// target shows in the table but does not change the exit code.
int main(int argc, char** argv) {
    int count = 1000;
    for (int i = 1; i < argc; ++i) {
        // A --count with no value after it falls through to the usage message.
        if (std::strcmp(argv[i], "--count") == 0 && i + 1 < argc) {
            count = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: zr_link_roundtrip [--count N]\n");
            return 2;
        }
    }
    // atoi gives 0 for text that is not a number, so such a value is refused here too.
    if (count < 1) {
        std::fprintf(stderr, "zr_link_roundtrip: --count takes a positive number\n");
        return 2;
    }
    std::vector<Figures> rows;
    for (int baud : {115200, 19200}) rows.push_back(measure(baud, count, true));
    const Figures bare = measure(115200, count, false);
    printTable(rows, bare);
    std::printf("\nA refused read (exception answer, no wire time): mean %.3f ms (the time-out is 200 ms).\n",
                refusalMean(std::min(count, 200)) * 1e3);
    for (const auto& f : rows)
        if (f.failures) return 1;
    return bare.failures ? 1 : 0;
}
