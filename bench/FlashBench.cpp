// Flashing a firmware image through the loader against the simulator with wire time
// emulated, compared with what the frames alone take on the wire plus the pauses the
// loader's protocol asks for. Run by hand: build/bench/flash_bench [--size BYTES] [--baud N]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/app/Log.h"
#include "core/firmware/Flashing.h"
#include "core/firmware/LoaderPayloads.h"
#include "core/link/LoaderConstants.h"
#include "core/link/LoaderFrame.h"
#include "core/link/ModbusLink.h"
#include "core/platform/SerialPort.h"
#include "FlashFloor.h"
#include "sim/Behaviours.h"
#include "sim/PtyEndpoint.h"
#include "sim/VirtualDevice.h"

namespace {

using namespace zr;
using Seconds = std::chrono::duration<double>;

constexpr double kTarget = 1.10;

struct Counting final : firmware::FlashProgress {
    void start(int) override {}
    void step(int) override { ++blocks; }
    void end() override {}
    int blocks = 0;
};

// Gathers the error lines, which main prints only if the device was not restarted.
struct Lines final : app::Log {
    void write(const std::string& text, int colour) override {
        if (colour == app::kLogError) errors += text + "; ";
    }
    std::string errors;
};

}  // namespace

int main(int argc, char** argv) {
    std::size_t size = 1048576;
    int baud = 115200;
    // Arguments are read in name and value pairs; a last name without a value is passed over, and
    // the defaults of 1 MiB and 115200 bit/s stay for what is not given.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--size") == 0) size = std::strtoul(argv[i + 1], nullptr, 10);
        if (std::strcmp(argv[i], "--baud") == 0) baud = std::atoi(argv[i + 1]);
    }
    sim::DeviceSetup setup;
    setup.typeCode = 53;
    setup.version = "DOZE-1.28";
    // The simulator, the port and the floor all take their line settings from here, so --baud
    // changes the three together.
    setup.line = {baud, platform::FrameFormat::N1};
    sim::VirtualDevice device(setup);
    sim::installBehaviours(device, platform::Clock::system());
    sim::PtyEndpoint endpoint(device, {.linkPath = "", .wireTime = true});
    platform::SerialPort port;
    if (port.open(endpoint.path(), setup.line) != platform::OpenError::None) {
        std::fprintf(stderr, "cannot open %s\n", endpoint.path().c_str());
        return 1;
    }
    link::ModbusLink modbus(port);
    modbus.setAddress(setup.address);
    firmware::SelectedImage image{"DOZE-01.30", firmware::CompileTime{2021, 3, 14, 10, 20, 30}, {}};
    image.payload.resize(size);
    // A fixed pattern that varies from byte to byte and is the same on every run: the product is
    // shifted right by 13 and its low byte kept, so the payload starts 0, 187, 119.
    for (std::size_t i = 0; i < size; ++i)
        image.payload[i] = static_cast<std::uint8_t>(i * 2654435761u >> 13);

    // Without a connected device flashing ends with the restart's answer: what is
    // measured is the upload itself, not the version polls after it.
    link::LinkState state;
    Counting progress;
    Lines log;
    const auto t0 = std::chrono::steady_clock::now();
    const auto result =
        firmware::flashImage(modbus, platform::Clock::system(), log, progress, state, &image);
    // The clock is read before anything is computed or printed, so only the flashing call is
    // timed.
    const double measured = Seconds(std::chrono::steady_clock::now() - t0).count();

    // Filled in by flashFloorSeconds, which rounds the image size up to whole blocks; the lines
    // printed below depend on that call having been made.
    std::size_t blocks = 0;
    const double floor = bench::flashFloorSeconds(size, setup.line, blocks);
    // Unconfirmed is the successful end here, because with no connected device nothing goes on to
    // confirm the new version.
    const bool restarted = result.outcome == firmware::FlashResult::Outcome::Unconfirmed;
    std::printf("image        %zu bytes in %zu blocks at %d bit/s, 8N1, wire time emulated\n", size,
                blocks, baud);
    // Counts image bytes alone, without the loader's framing, so the rate stays below the raw
    // speed of the line.
    std::printf("measured     %.3f s (%.1f KiB/s of image)\n", measured,
                static_cast<double>(size) / 1024 / measured);
    // The wire share is the floor less the pauses. For 100 blocks the pauses are 101 x 5 ms + 500
    // ms = 1.005 s.
    std::printf("floor        %.3f s (frames on the wire %.3f s + pauses %.3f s)\n", floor,
                floor - bench::flashPauses(blocks), bench::flashPauses(blocks));
    std::printf("ratio        %.4f x floor (target at most %.2f): %s\n", measured / floor, kTarget,
                measured / floor <= kTarget ? "met" : "missed");
    // Spreads the whole excess over the blocks, the header's and the restart's share included.
    std::printf("per block    %.3f ms above its floor\n",
                (measured - floor) * 1000.0 / static_cast<double>(blocks));
    // Two views have to agree: the outcome reported by the flashing code and the simulator itself
    // having left its loader.
    std::printf("device       %s\n",
                restarted && !device.inLoader() ? "restarted into the new image" : "NOT flashed");
    if (!restarted) std::printf("errors       %s\n", log.errors.c_str());
    // The status follows the outcome of the flashing and not the ratio, so a slow but complete
    // upload still returns 0.
    return restarted ? 0 : 1;
}
