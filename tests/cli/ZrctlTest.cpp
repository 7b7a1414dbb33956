// zrctl as users run it: a separate process on the simulator's pty.
#include <gtest/gtest.h>

#include "sim/DeviceStatus.h"
#include "support/RunProgram.h"
#include "support/SimRig.h"

namespace zr::cli {
namespace {

using test::runProgram;
using test::SimRig;

std::vector<std::string> withPort(const SimRig& rig, std::vector<std::string> rest) {
    std::vector<std::string> args{"--port", rig.endpoint->path(), "--lang", "en"};
    args.insert(args.end(), rest.begin(), rest.end());
    return args;
}

TEST(Zrctl, IdentifyPrintsTheTitleOfEveryType) {
    const struct {
        std::uint8_t type;
        const char* title;
    } cases[] = {
        {52, "title=ZR-CardReader Raze (EM)\n"},
        {63, "title=ZR-CardReader Raze (EM)\n"},
        {72, "title=ZR-CardReader Raze (EM)\n"},
        {53, "title=VURE Raze fuelling controller (EM)\n"},
        {64, "title=VURE Raze fuelling controller (EM)\n"},
        {71, "title=RE-Zezoro-D magnetic tag reader\n"},
    };
    for (const auto& c : cases) {
        SimRig rig(test::setupFor(c.type), {.openPort = false});
        const auto r = runProgram(ZR_ZRCTL_PATH, withPort(rig, {"identify"}));
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.out.find(c.title), std::string::npos) << r.out;
    }
}

TEST(Zrctl, IdentifyPrintsEveryKeyExactly) {
    auto setup = test::setupFor(52, 0x05);
    setup.serial = 8500000;
    setup.version = "VAZA-2.14";
    SimRig rig(setup, {.openPort = false});
    const auto r = runProgram(ZR_ZRCTL_PATH, withPort(rig, {"identify"}));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out,
              "type=52\ncaps=0x05\nserial=??????\nversion=VAZA-2.14\nfirmware=214\n"
              "title=ZR-CardReader Raze (EM) + Wiegand\n");
}

TEST(Zrctl, IdentifyOnASilentLineFailsWithALogLine) {
    SimRig rig(test::setupFor(52), {.openPort = false});
    rig.device.faults().silent = true;
    const auto r = runProgram(ZR_ZRCTL_PATH, withPort(rig, {"identify"}));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.out.empty());
    EXPECT_NE(r.err.find("No device identified"), std::string::npos) << r.err;
}

// A device that answers the type register with F0 03 00 71 03 00 00: a byte count of 0
// under a valid CRC, padded to the 7 bytes asked for.
TEST(Zrctl, ShortAnswersFailWithoutACrash) {
    SimRig rig(test::setupFor(52), {.openPort = false});
    rig.device.faults().shortByteCount = 2;
    auto r = runProgram(ZR_ZRCTL_PATH, withPort(rig, {"identify"}));
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_NE(r.err.find("No device identified"), std::string::npos) << r.err;
    r = runProgram(ZR_ZRCTL_PATH, withPort(rig, {"read", "0010", "2"}));
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("Read: packet error"), std::string::npos) << r.err;
}

TEST(Zrctl, ReadAndWriteRegisters) {
    SimRig rig(test::setupFor(53), {.openPort = false});
    auto w = runProgram(ZR_ZRCTL_PATH, withPort(rig, {"write", "0032", "0a2501f0"}));
    EXPECT_EQ(w.exitCode, 0) << w.err;
    auto r = runProgram(ZR_ZRCTL_PATH, withPort(rig, {"read", "32", "2"}));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "0a2501f0\n");
    r = runProgram(ZR_ZRCTL_PATH, withPort(rig, {"read", "0100", "1"}));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Read: response error (exception answer 0x02)"), std::string::npos)
        << r.err;
}

TEST(Zrctl, UsageErrorsExitWithTwo) {
    const std::vector<std::vector<std::string>> bad{
        {},
        {"frobnicate"},
        {"--baud", "1234", "identify"},
        {"read", "XYZ", "1"},
        {"write", "32", "abc"},
        {"--format", "7N1", "ports"},
    };
    for (const auto& args : bad) EXPECT_EQ(runProgram(ZR_ZRCTL_PATH, args).exitCode, 2);
}

TEST(Zrctl, MissingPortIsAFailureNotAUsageError) {
    const auto r =
        runProgram(ZR_ZRCTL_PATH, {"--port", "/nonexistent/ttyX", "--lang", "en", "identify"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("no such port"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace zr::cli

namespace zr::cli {
namespace {

TEST(ZrctlSession, WatchPrintsNewCardsOnceAndFuelStatus) {
    auto setup = test::setupFor(53);
    setup.line.baud = 115200;
    test::SimRig rig(setup, {.openPort = false});
    sim::presentCard(rig.device, 6011168, 0);  // lying on the reader from the start
    sim::setPulseCounter(rig.device, 1234);
    const auto r =
        test::runProgram(ZR_ZRCTL_PATH, {"--port", rig.endpoint->path(), "--baud", "115200",
                                         "--lang", "en", "watch", "--seconds", "1"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("091.47392\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("091.47392"), r.out.rfind("091.47392"))
        << "held card reported twice: " << r.out;
    EXPECT_NE(r.out.find("counter=1234 litres=1234.000\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("clock="), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("New card read"), std::string::npos) << r.err;
}

TEST(ZrctlSession, SearchFindsTheDeviceOrFails) {
    auto setup = test::setupFor(52);
    setup.address = 0xF3;  // at 19200 8-N-1, the first settings the search tries
    test::SimRig rig(setup, {.openPort = false});
    auto r = test::runProgram(ZR_ZRCTL_PATH, {"--port", rig.endpoint->path(), "--baud", "57600",
                                              "--addr", "01", "search", "--mode", "0"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "addr=F3 baud=19200 format=8N1\n");
    EXPECT_EQ(test::runProgram(ZR_ZRCTL_PATH, {"search", "--mode", "3"}).exitCode, 2);
}

}  // namespace
}  // namespace zr::cli
