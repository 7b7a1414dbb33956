// A device behind a serial device server: Debian's ser2net in front of the simulator's pty
// (wire time emulated), reached over loopback, and through a proxy that delays each
// direction as a slow link would. Run by hand:
//   build/bench/network_port_bench [--count N] [--flash-size BYTES] [--no-flash] [--delay MS]
// Needs ser2net (tools/bootstrap.sh installs it).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "FlashFloor.h"
#include "core/app/Log.h"
#include "core/cards/CardList.h"
#include "core/cards/CardTransfer.h"
#include "core/config/ConfigReader.h"
#include "core/firmware/Flashing.h"
#include "core/link/Identification.h"
#include "core/link/ModbusFrame.h"
#include "core/link/ModbusLink.h"
#include "core/link/ReplyTimeouts.h"
#include "core/platform/Port.h"
#include "sim/Behaviours.h"
#include "sim/PtyEndpoint.h"
#include "sim/SimOptions.h"
#include "sim/VirtualDevice.h"
#include "support/DelayProxy.h"
#include "support/Ser2net.h"

namespace {

using namespace zr;
using Seconds = std::chrono::duration<double>;
using Clock = std::chrono::steady_clock;

// The same register is read directly and through ser2net, so the rows differ by the path alone.
constexpr std::uint16_t kRegister = 0x0012;
// Untimed reads on each new connection, made before sampling begins.
constexpr int kWarmUp = 20;
constexpr double kReadTarget = 1e-3;  // at most this much above the pty directly
// Measured time over the floor: 1.10 allows 10 % more. It is printed beside the result and does
// not decide whether the run succeeds.
constexpr double kFlashTarget = 1.10;

// Keeps error messages and drops the rest, so logging prints nothing during a measurement. The
// collected errors are shown afterwards if a step failed.
struct Quiet final : app::Log {
    void write(const std::string& text, int colour) override {
        if (colour == app::kLogError) errors += text + "; ";
    }
    std::string errors;
};

// Times in seconds per read, failed reads included.
struct Reads {
    double mean = 0;
    double median = 0;
    double p99 = 0;
    int failures = 0;
};

// One simulated device on its own pty, with wire time.
struct Device {
    // The behaviours are installed before the endpoint exists, so no request can reach a device
    // that lacks them.
    explicit Device(std::uint8_t type, const platform::LineSettings& line)
        : device(setup(type, line)) {
        sim::installBehaviours(device, platform::Clock::system());
        endpoint = std::make_unique<sim::PtyEndpoint>(device, sim::PtyEndpoint::Options{"", true});
    }
    // Static because the constructor calls it to initialise the first member. The address is left
    // at its default, which is why callers ask the device for it.
    static sim::DeviceSetup setup(std::uint8_t type, const platform::LineSettings& line) {
        sim::DeviceSetup s;
        s.typeCode = type;
        s.version = sim::defaultVersion(type);
        s.line = line;
        return s;
    }
    // Declared before the endpoint, which is built on it: the endpoint is then destroyed first.
    sim::VirtualDevice device;
    std::unique_ptr<sim::PtyEndpoint> endpoint;
};

// Works on an open port of either kind, a pty or a network address, with the same time-out, so the
// results can be compared. Needs count of at least 1 for the division and the indexing below.
Reads measureReads(platform::Port& port, std::uint8_t address, int count) {
    link::ModbusLink modbus(port);
    modbus.setAddress(address);
    const auto timeout = link::readTimeout(4);
    std::uint16_t value = 0;
    for (int i = 0; i < kWarmUp; ++i) modbus.readOne(kRegister, timeout, value);
    std::vector<double> samples;
    Reads r;
    for (int i = 0; i < count; ++i) {
        const auto t0 = Clock::now();
        // A failed read is counted and its duration still enters the samples.
        if (!modbus.readOne(kRegister, timeout, value).ok()) ++r.failures;
        samples.push_back(Seconds(Clock::now() - t0).count());
    }
    double sum = 0;
    // The mean is taken from the samples, so the time spent between reads stays out of it.
    for (double s : samples) sum += s;
    r.mean = sum / count;
    std::sort(samples.begin(), samples.end());
    r.median = samples[samples.size() / 2];
    // For 1000 samples this picks index 990, for 100 index 99, for one index 0.
    r.p99 = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
    return r;
}

// A null direct marks the baseline row itself, which has nothing to be compared with. For the
// others, a mean of 2.5 ms against 1.4 ms directly prints +1.100 ms and the remark.
void printReads(const char* what, const Reads& r, const Reads* direct) {
    std::printf("  %-34s mean %7.3f ms  median %7.3f ms  p99 %7.3f ms", what, r.mean * 1e3,
                r.median * 1e3, r.p99 * 1e3);
    if (direct) {
        const double above = r.mean - direct->mean;
        std::printf("  above the pty %+.3f ms%s", above * 1e3,
                    above <= kReadTarget ? "" : " (over 1 ms)");
    }
    if (r.failures) std::printf("  %d FAILED", r.failures);
    std::printf("\n");
}

// Reads the pty directly first, then through ser2net in four ways: chardelay on and off, each over
// RFC 2217 and raw TCP. One simulated device serves them all. Failed reads make the result false,
// while slowness just gets a remark; a port or server that does not start ends the function at
// once.
bool readFigures(int count) {
    const platform::LineSettings line{115200, platform::FrameFormat::N1};
    std::printf("One-register reads at 115200 bit/s, 8N1, simulator with wire time, %d each\n",
                count);
    Device sim(52, line);
    platform::Port port;
    if (port.open(sim.endpoint->path(), line) != platform::OpenError::None) return false;
    const Reads direct = measureReads(port, sim.device.address(), count);
    // Closed before ser2net takes the pty: two readers on one pty would split the answers between
    // them.
    port.close();
    printReads("the pty directly", direct, nullptr);
    bool ok = direct.failures == 0;
    for (const bool charDelay : {true, false}) {
        // A raw TCP connection carries no line settings, unlike RFC 2217, so the server is given
        // them here. Each chardelay setting gets a server of its own, gone before the next one
        // starts.
        test::Ser2net server(sim.endpoint->path(), {.rawLine = line, .charDelay = charDelay});
        if (!server.running()) return false;
        for (const bool raw : {false, true}) {
            const std::string address = raw ? server.rawAddress(true) : server.rfc2217Address();
            if (port.open(address, line) != platform::OpenError::None) return false;
            const Reads through = measureReads(port, sim.device.address(), count);
            // Closed so that the next pass can open its own connection through the same server.
            port.close();
            const std::string what = std::string(raw ? "ser2net raw tcp" : "ser2net rfc2217") +
                                     (charDelay ? ", chardelay on" : ", chardelay off");
            printReads(what.c_str(), through, &direct);
            ok = ok && through.failures == 0;
        }
    }
    std::printf(
        "  (ser2net holds what the line sends for two characters' time, at least 1 ms, before\n"
        "   passing it on, unless its connection says chardelay: false)\n\n");
    return ok;
}

// One flash of `size` bytes over `address` (a pty path or a network address).
bool flashOnce(sim::VirtualDevice& device, const std::string& address, std::size_t size,
               const char* what) {
    const platform::LineSettings line{115200, platform::FrameFormat::N1};
    platform::Port port;
    if (port.open(address, line) != platform::OpenError::None) return false;
    link::ModbusLink modbus(port);
    modbus.setAddress(device.address());
    // The name and compile time are fixed and the payload is filled below, so every flash of one
    // size sends the same image.
    firmware::SelectedImage image{"DOZE-01.30", firmware::CompileTime{2021, 3, 14, 10, 20, 30}, {}};
    image.payload.resize(size);
    // Computed from the index alone, so the bytes vary along the image yet repeat from run to run:
    // byte 0 is 0, byte 1 is 187.
    for (std::size_t i = 0; i < size; ++i)
        image.payload[i] = static_cast<std::uint8_t>(i * 2654435761u >> 13);
    // Takes the progress calls and does nothing, so no drawing enters the measured time.
    struct NoProgress final : firmware::FlashProgress {
        void start(int) override {}
        void step(int) override {}
        void end() override {}
    } progress;
    link::LinkState state;
    Quiet log;
    // Opening the port and building the image are already done, so the time covers flashImage
    // alone.
    const auto t0 = Clock::now();
    const auto result =
        firmware::flashImage(modbus, platform::Clock::system(), log, progress, state, &image);
    const double measured = Seconds(Clock::now() - t0).count();
    std::size_t blocks = 0;
    // Also fills in blocks, the divisor for the overhead per block below.
    const double floor = bench::flashFloorSeconds(size, line, blocks);
    // Unconfirmed is the outcome counted as success here; any other prints the collected errors
    // and fails the run.
    const bool restarted = result.outcome == firmware::FlashResult::Outcome::Unconfirmed;
    // With a floor of 100 s, 1000 blocks and 104 s measured, this prints 1.0400 x floor and 4.000
    // ms per block.
    std::printf("  %-32s %8.3f s, %.4f x floor (target at most %.2f), %.3f ms per block above it\n",
                what, measured, measured / floor, kFlashTarget,
                (measured - floor) * 1e3 / static_cast<double>(blocks));
    if (!restarted) std::printf("    NOT flashed: %s\n", log.errors.c_str());
    // Done after a failure as well: the same simulated device serves the next flash, which must
    // not find it still in the loader.
    device.setInLoader(false);
    return restarted;
}

// Flashes one device three times: over the pty, then through ser2net with chardelay on and off.
// The floor depends on size and line settings alone, so one headline figure serves all three.
bool flashFigures(std::size_t size) {
    const platform::LineSettings line{115200, platform::FrameFormat::N1};
    Device sim(53, line);
    std::size_t blocks = 0;
    const double floor = bench::flashFloorSeconds(size, line, blocks);
    std::printf("Flashing %zu bytes (%zu blocks) at 115200 bit/s, wire time: floor %.3f s\n", size,
                blocks, floor);
    bool ok = flashOnce(sim.device, sim.endpoint->path(), size, "the pty directly");
    for (const bool charDelay : {true, false}) {
        test::Ser2net server(sim.endpoint->path(), {.rawLine = line, .charDelay = charDelay});
        if (!server.running()) return false;
        // The call stands left of && so that it runs even when an earlier flash failed.
        ok = flashOnce(
                 sim.device, server.rfc2217Address(), size,
                 charDelay ? "ser2net rfc2217, chardelay on" : "ser2net rfc2217, chardelay off") &&
             ok;
    }
    std::printf("\n");
    return ok;
}

// Identification with its serial and version, the configuration, and a 1000-card list,
// timed over one connection.
bool slowLinkFigures(int delayMs) {
    // The device and the server outlive both passes below, so the passes differ by the proxy and
    // its delay.
    const platform::LineSettings line{115200, platform::FrameFormat::N1};
    Device sim(53, line);
    test::Ser2net server(sim.endpoint->path());
    if (!server.running()) return false;
    std::printf("A fuel controller at 115200 bit/s behind ser2net (RFC 2217), wire time\n");
    bool ok = true;
    // The first pass has no proxy and is the reference for the second, whose delay main requires
    // to be at least 1.
    for (const int delay : {0, delayMs}) {
        // Declared outside the if so that the proxy lasts for the whole pass. The port is declared
        // later and so is closed before the proxy goes.
        std::unique_ptr<test::DelayProxy> proxy;
        std::string address = server.rfc2217Address();
        if (delay > 0) {
            proxy = std::make_unique<test::DelayProxy>(server.rfc2217Port(),
                                                       std::chrono::milliseconds(delay));
            address = proxy->address("rfc2217");
        }
        auto& clock = platform::Clock::system();
        Quiet log;
        platform::Port port;
        auto t0 = Clock::now();
        if (port.open(address, line) != platform::OpenError::None) return false;
        const double opened = Seconds(Clock::now() - t0).count();
        link::ModbusLink modbus(port);
        modbus.setAddress(sim.device.address());

        t0 = Clock::now();
        // Identification, serial number and version text are timed together as one figure.
        const auto id = link::identifyAttempts(modbus, clock, log, link::kLinkRestartAttempts);
        const auto serial = link::readSerialNumber(modbus, clock, link::readTimeout(4));
        const auto version = link::readVersionText(modbus, clock, link::readTimeout(4));
        const double identified = Seconds(Clock::now() - t0).count();

        t0 = Clock::now();
        // 53 repeats the type code the simulated device was made with.
        const auto config = config::readConfiguration(modbus, log, {53, 4, false, false});
        const double configRead = Seconds(Clock::now() - t0).count();

        cards::CardList list;
        // A thousand distinct, rising numbers in steps of 11, from 3145728 to 3156717. The list is
        // built before the clock is restarted.
        for (int i = 0; i < 1000; ++i) {
            cards::TInfoRow r;
            r.number = 0x300000 + static_cast<std::uint64_t>(i) * 11;
            r.format = 1;
            list.push_back(r);
        }
        cards::TransferProgress progress;
        t0 = Clock::now();
        // prepareCardImages runs as an argument of this call, so its time is part of the card
        // figure.
        const auto written = cards::writeCardList(
            modbus, clock, log, progress, {true, false, cards::prepareCardImages(list, false)});
        const double cardsWritten = Seconds(Clock::now() - t0).count();

        // All five steps must succeed. A failure marks the pass and the final result, but the next
        // pass still runs.
        const bool good = id.identified() && serial && version && config.ok() && written.written;
        ok = ok && good;
        // The temporary string behind c_str() lives until the whole printf call has ended.
        std::printf(
            "  %-24s open %6.3f s  identification %6.3f s  configuration %6.3f s  "
            "1000 cards %7.3f s  round trip %lld ms%s\n",
            delay ? ("delay " + std::to_string(delay) + " ms each way").c_str() : "loopback",
            opened, identified, configRead, cardsWritten,
            static_cast<long long>(port.roundTrip().count()), good ? "" : "  FAILED");
        if (!good) std::printf("    %s\n", log.errors.c_str());
    }
    std::printf("\n");
    return ok;
}

}  // namespace

// Returns 2 for bad arguments, 1 when ser2net is absent or a measurement failed, and 0 otherwise.
// Targets missed on time alone leave the exit code at 0.
int main(int argc, char** argv) {
    int count = 1000;
    std::size_t flashSize = 1048576;
    bool flash = true;
    int delay = 40;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--count") == 0 && i + 1 < argc) {
            count = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--flash-size") == 0 && i + 1 < argc) {
            flashSize = std::strtoul(argv[++i], nullptr, 10);
        } else if (std::strcmp(argv[i], "--no-flash") == 0) {
            flash = false;
        } else if (std::strcmp(argv[i], "--delay") == 0 && i + 1 < argc) {
            delay = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr,
                         "usage: network_port_bench [--count N] [--flash-size BYTES] [--no-flash] "
                         "[--delay MS]\n");
            return 2;
        }
    }
    // Checked before any measurement, since each of the three groups starts a ser2net.
    if (!test::Ser2net::program()) {
        std::fprintf(stderr, "network_port_bench: ser2net is not installed (tools/bootstrap.sh)\n");
        return 1;
    }
    // Text that is not a number converts to 0 and is refused here. A zero count would divide by
    // zero and index an empty list; a zero delay would repeat the pass without a proxy.
    if (count < 1 || delay < 1 || flashSize == 0) return 2;
    bool ok = readFigures(count);
    // As the call comes before && ok, a failure in one group does not keep the next from being
    // measured.
    ok = slowLinkFigures(delay) && ok;
    if (flash) ok = flashFigures(flashSize) && ok;
    return ok ? 0 : 1;
}
