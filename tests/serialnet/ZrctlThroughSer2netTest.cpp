// zrctl as users run it against a device behind a serial device server: Debian's ser2net
// in front of the simulator's pty, reached as rfc2217:// (the line set through the
// server) and as tcp:// (the line fixed at the server).
#include <algorithm>
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "Ser2netRig.h"
#include "core/cards/CardListHeader.h"
#include "core/cards/CardTransfer.h"
#include "core/config/ConfigRegisters.h"
#include "core/config/DeviceConfig.h"
#include "core/firmware/ImageFile.h"
#include "core/link/DeviceType.h"
#include "core/link/Identification.h"
#include "sim/CardMemory.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace zr::test {
namespace {

using namespace std::chrono_literals;

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A fuel controller at 9600 bit/s, 8-O-1: the line ser2net opens with is 19200 8-N-1, so
// the device answers only once the program's settings have reached the pty through it
// (and ser2net may set its own again when the connection ends).
sim::DeviceSetup dozeAt9600Odd() {
    auto setup = setupFor(53);
    setup.version = "DOZE-1.28";
    setup.line = {9600, platform::FrameFormat::O1};
    setup.address = 0xD3;
    return setup;
}

std::string writeImage(const TempDir& dir, const std::string& version, std::size_t size) {
    link::Bytes payload(size);
    for (std::size_t i = 0; i < size; ++i) payload[i] = static_cast<std::uint8_t>(i * 7 + (i >> 8));
    const link::Bytes file = firmware::buildImageFile(version, "14.03.2021 10:20:30", payload);
    const std::string path = dir.file(version + ".eraw");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
    return path;
}

// A fuel controller's text list of `count` cards (name, status, category, type, limit,
// mode, number); the numbers are digits only, so they read in either default format.
std::string writeCardList(const TempDir& dir, int count) {
    const std::string path = dir.file("cards.txt");
    std::ofstream out(path);
    for (int i = 0; i < count; ++i) out << "n" << i << ";0;0;0;0;0;" << (100000 + i * 3) << "\n";
    return path;
}

std::uint16_t cardsInHeader(SimRig& sim) {
    const auto header = cards::decodeCardListHeader(sim.device.withMemory(
        [](sim::RegisterMemory& m) { return m.bytes(cards::kCurrentList.header, 4); }));
    return header ? header->count : 0;
}

std::string versionIn(SimRig& sim) {
    return link::versionTextFromBytes(sim.device.withMemory(
        [](sim::RegisterMemory& m) { return m.bytes(link::kRegVersion, 5); }));
}

struct Row {
    const char* name;
    std::function<void(Ser2netRig&, const TempDir&)> run;
};

// Every device command of zrctl through RFC 2217, each against a fresh device and server.
TEST(ZrctlThroughSer2net, DeviceCommandsWorkThroughRfc2217) {
    ZR_NEED_SER2NET();
    const std::vector<Row> rows{
        {"identify",
         [](Ser2netRig& rig, const TempDir&) {
             const auto r = rig.zrctl(rig.server.rfc2217Address(), {"identify"}, rig.deviceLine());
             ASSERT_EQ(r.exitCode, 0) << r.err;
             EXPECT_TRUE(has(r.out, "type=53\n")) << r.out;
             EXPECT_TRUE(has(r.out, "version=DOZE-1.28\n")) << r.out;
         }},
        {"config read and write",
         [](Ser2netRig& rig, const TempDir&) {
             const auto w = rig.zrctl(rig.server.rfc2217Address(), {"config", "write", "DevMode=5"},
                                      rig.deviceLine());
             ASSERT_EQ(w.exitCode, 0) << w.err;
             EXPECT_TRUE(has(w.err, "Configuration written")) << w.err;
             const auto r =
                 rig.zrctl(rig.server.rfc2217Address(), {"config", "read"}, rig.deviceLine());
             ASSERT_EQ(r.exitCode, 0) << r.err;
             EXPECT_TRUE(has(r.out, "DevMode=5\n")) << r.out;
         }},
        {"a new speed written into the configuration",
         [](Ser2netRig& rig, const TempDir&) {
             const auto w = rig.zrctl(rig.server.rfc2217Address(),
                                      {"config", "write", "ModBusSpeed=4", "FormatModbus=1"},
                                      rig.deviceLine());
             ASSERT_EQ(w.exitCode, 0) << w.err;
             rig.sim.device.powerCycle();  // the device takes its new line when switched on
             const auto r = rig.zrctl(rig.server.rfc2217Address(), {"identify"},
                                      {"--baud", "115200", "--format", "8N2"});
             EXPECT_EQ(r.exitCode, 0) << r.err;
         }},
        {"registers holding 0xFF",
         [](Ser2netRig& rig, const TempDir&) {
             const auto w = rig.zrctl(rig.server.rfc2217Address(), {"write", "0032", "ffff00ff"},
                                      rig.deviceLine());
             ASSERT_EQ(w.exitCode, 0) << w.err;
             const auto r =
                 rig.zrctl(rig.server.rfc2217Address(), {"read", "0032", "2"}, rig.deviceLine());
             ASSERT_EQ(r.exitCode, 0) << r.err;
             EXPECT_EQ(r.out, "ffff00ff\n");
         }},
        {"cards write and read",
         [](Ser2netRig& rig, const TempDir& dir) {
             const auto w = rig.zrctl(rig.server.rfc2217Address(),
                                      {"cards", "write", writeCardList(dir, 45)}, rig.deviceLine());
             ASSERT_EQ(w.exitCode, 0) << w.err;
             EXPECT_TRUE(has(w.err, "Cards written - 45")) << w.err;
             EXPECT_EQ(cardsInHeader(rig.sim), 45);
             const auto r =
                 rig.zrctl(rig.server.rfc2217Address(),
                           {"cards", "read", "--out", dir.file("read.csv")}, rig.deviceLine());
             ASSERT_EQ(r.exitCode, 0) << r.err;
             EXPECT_EQ(r.out, "cards=45\n");
         }},
        {"log read",
         [](Ser2netRig& rig, const TempDir& dir) {
             const auto r =
                 rig.zrctl(rig.server.rfc2217Address(),
                           {"log", "read", "--csv", dir.file("log.csv")}, rig.deviceLine());
             ASSERT_EQ(r.exitCode, 0) << r.err;
             // The simulator's log holds one record with a spoilt checksum.
             EXPECT_EQ(r.out, "records=19\nunread=0\nbad_checksum=1\n");
         }},
        {"flash",
         [](Ser2netRig& rig, const TempDir& dir) {
             const auto r =
                 rig.zrctl(rig.server.rfc2217Address(),
                           {"flash", writeImage(dir, "DOZE-01.30", 2000)}, rig.deviceLine());
             ASSERT_EQ(r.exitCode, 0) << r.err;
             EXPECT_EQ(r.out, "version=DOZE-01.30\n");
             EXPECT_EQ(versionIn(rig.sim), "DOZE-01.30");
         }},
        {"scan",
         [](Ser2netRig& rig, const TempDir&) {
             // The speed and the odd parity go to the pty through the server. (Only odd
             // parity is tried: once parity was on, the pty shows 8-N-1 as 8-O-1 to the
             // simulator; see the search through the server.)
             const auto r = rig.zrctl(rig.server.rfc2217Address(),
                                      {"scan", "--addrs", "D2-D3", "--speeds", "19200,9600",
                                       "--formats", "8O1"});
             ASSERT_EQ(r.exitCode, 0) << r.err;
             EXPECT_TRUE(has(r.out, "addr=D3 baud=9600 format=8O1 type=53 ")) << r.out;
             EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
         }},
        {"search",
         [](Ser2netRig& rig, const TempDir&) {
             // Started at 115200: the search's first line, 19200 8-N-1, reaches the pty.
             const auto r = rig.zrctl(rig.server.rfc2217Address(), {"search", "--mode", "2"},
                                      {"--baud", "115200"});
             ASSERT_EQ(r.exitCode, 0) << r.err;
             EXPECT_EQ(r.out, "addr=03 baud=19200 format=8N1\n");
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto setup = dozeAt9600Odd();
        if (std::string(row.name) == "search") {
            // A short sweep: the device answers at the first speed and format tried.
            setup.line = {19200, platform::FrameFormat::N1};
            setup.address = 0x03;
        }
        Ser2netRig rig(setup);
        ASSERT_TRUE(rig.server.running()) << rig.server.output();
        TempDir dir;
        row.run(rig, dir);
    }
}

// A raw port: the line is whatever the server is set to; the search says so and tries
// the addresses only, at that line.
TEST(ZrctlThroughSer2net, ARawPortIdentifiesReadsAndSearchesAddressesOnly) {
    ZR_NEED_SER2NET();
    auto setup = setupFor(52);
    setup.line = {38400, platform::FrameFormat::N2};
    setup.address = 0xF3;
    Ser2netRig rig(setup, {.rawLine = setup.line});
    ASSERT_TRUE(rig.server.running()) << rig.server.output();

    const auto id = rig.zrctl(rig.server.rawAddress(), {"identify"}, rig.deviceLine());
    ASSERT_EQ(id.exitCode, 0) << id.err;
    EXPECT_TRUE(has(id.out, "type=52\n"));
    const auto config = rig.zrctl(rig.server.rawAddress(true), {"config", "read"});
    ASSERT_EQ(config.exitCode, 0) << config.err;
    EXPECT_TRUE(has(config.out, "raw=")) << config.out;

    const auto before = rig.sim.device.requestAddresses().size();
    const auto search = rig.zrctl(rig.server.rawAddress(true), {"search", "--mode", "0"});
    ASSERT_EQ(search.exitCode, 0) << search.err;
    EXPECT_EQ(search.out, "addr=F3 baud=38400 format=8N2\n");
    EXPECT_TRUE(has(search.err, "the line settings of a raw network port are fixed at the server"))
        << search.err;
    // One pass, the fast probe once at each address up to the device's: no other line
    // was tried.
    const auto addresses = rig.sim.device.requestAddresses();
    EXPECT_EQ(std::vector<std::uint8_t>(addresses.begin() + static_cast<std::ptrdiff_t>(before),
                                        addresses.end()),
              (std::vector<std::uint8_t>{0xF0, 0xF1, 0xF2, 0xF3}));

    // The loader listens at 115200 8-N-1, which this server is not known to be at.
    const auto loader = rig.zrctl(rig.server.rawAddress(), {"fw", "search", "--seconds", "1"});
    EXPECT_EQ(loader.exitCode, 1);
    EXPECT_TRUE(has(loader.err, "the line settings of a raw network port are fixed at the server"))
        << loader.err;

    // The line scan likewise tries the addresses at the line the address gives.
    const auto scan = rig.zrctl(rig.server.rawAddress(true),
                                {"scan", "--addrs", "F2-F4", "--speeds", "9600,19200"});
    ASSERT_EQ(scan.exitCode, 0) << scan.err;
    EXPECT_TRUE(has(scan.out, "addr=F3 baud=38400 format=8N2 type=52 ")) << scan.out;
    EXPECT_TRUE(has(scan.err, "the line settings of a raw network port are fixed at the server"))
        << scan.err;
}

TEST(ZrctlThroughSer2net, ServersThatCannotServeAreSaidClearly) {
    ZR_NEED_SER2NET();
    Ser2netRig rig(setupFor(52));
    ASSERT_TRUE(rig.server.running()) << rig.server.output();
    const std::string silent = "rfc2217://127.0.0.1:" + std::to_string(freeLoopbackPort());
    const auto none = rig.zrctl(silent, {"identify"});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_TRUE(has(none.err, silent + ": no connection")) << none.err;
    // A raw accepter spoken to as RFC 2217: no COM port control.
    const std::string rawAsTelnet = "rfc2217://127.0.0.1:" + std::to_string(rig.server.rawPort());
    const auto wrong = rig.zrctl(rawAsTelnet, {"identify"});
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_TRUE(has(wrong.err, "does not take COM port control")) << wrong.err;
    const auto bad = rig.zrctl("tcp://127.0.0.1:4001?baud=1200", {"identify"});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_TRUE(has(bad.err, "baud is 9600, 19200, 38400, 57600 or 115200")) << bad.err;
}

// ser2net killed in the middle of a long operation: zrctl ends with exit 1 and says why,
// and claims nothing.
struct KillCase {
    const char* name;
    std::function<std::vector<std::string>(const TempDir&)> args;
    int answersBeforeKill;
    const char* failure;
    const char* claim;
};

TEST(ZrctlThroughSer2net, Ser2netKilledMidOperationFailsClearlyAndClaimsNothing) {
    ZR_NEED_SER2NET();
    const std::vector<KillCase> cases{
        {"card list write",
         [](const TempDir& dir) {
             return std::vector<std::string>{"cards", "write", writeCardList(dir, 1000)};
         },
         25, "Error while writing cards", "Cards written"},
        {"flash",
         [](const TempDir& dir) {
             return std::vector<std::string>{"flash", writeImage(dir, "DOZE-01.30", 65536)};
         },
         40, "Firmware upload error", "Firmware updated successfully"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto setup = dozeAt9600Odd();
        setup.line = {115200, platform::FrameFormat::N1};
        Ser2netRig rig(setup, {}, {.wireTime = true, .openPort = false});
        ASSERT_TRUE(rig.server.running()) << rig.server.output();
        TempDir dir;
        std::vector<std::string> args{
            "--port", rig.server.rfc2217Address(), "--lang", "en", "--addr", "D3", "--baud",
            "115200"};
        const auto rest = c.args(dir);
        args.insert(args.end(), rest.begin(), rest.end());
        const int answersAtStart = rig.sim.device.answerCount();
        ChildProcess zrctl(ZR_ZRCTL_PATH, args);
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (rig.sim.device.answerCount() < answersAtStart + c.answersBeforeKill &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        rig.server.kill();
        ASSERT_TRUE(zrctl.waitForEnd(60s)) << zrctl.output();
        EXPECT_EQ(zrctl.stop(), 1) << zrctl.output();
        const std::string said = zrctl.output();
        EXPECT_TRUE(has(said, "Connection to " + rig.server.rfc2217Address() + " lost")) << said;
        EXPECT_TRUE(has(said, c.failure)) << said;
        EXPECT_FALSE(has(said, c.claim)) << said;
    }
}

}  // namespace
}  // namespace zr::test
