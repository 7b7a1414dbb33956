// zrsim's command line: every bad value is named with what is allowed, and a type code
// outside the served ones is kept, for trying how a program takes it.
#include <gtest/gtest.h>

#include "core/link/ModbusFrame.h"
#include "sim/Behaviours.h"
#include "sim/SimOptions.h"
#include "sim/VirtualDevice.h"
#include "support/RunProgram.h"
#include "support/SimRig.h"

namespace zr::sim {
namespace {

TEST(SimOptions, BadValuesAreNamedWithWhatIsAllowed) {
    const struct {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"--type", "99x"}, "--type 99x: a type code is a decimal number 0..255"},
        {{"--type", "256"}, "--type 256: a type code is a decimal number 0..255"},
        {{"--type", "-1"}, "--type -1: a type code is a decimal number 0..255"},
        {{"--serial", " 5"}, "--serial  5: a serial number is a decimal number 0..4294967295"},
        {{"--serial", "4294967296"},
         "--serial 4294967296: a serial number is a decimal number 0..4294967295"},
        {{"--caps", "0x100"},
         "--caps 0x100: the capability byte is 0..255, decimal or hexadecimal after 0x"},
        {{"--addr", "00"},
         "--addr 00: an address is one or two hexadecimal digits, 01..FF (00 is the broadcast "
         "address, which no "
         "device answers)"},
        {{"--addr", "F0F"}, "--addr F0F: an address is one or two hexadecimal digits"},
        {{"--baud", "19200x"}, "--baud 19200x: the speed is 9600, 19200, 38400, 57600 or 115200"},
        {{"--format", "7N1"}, "--format 7N1: the format is 8N1, 8N2, 8O1 or 8E1"},
        {{"--protection", "3", "--password", "Abcd1234"},
         "--protection 3: the protection level is 1 or 2"},
        {{"--password", "short"}, "--password short: the password has 8 characters"},
        {{"--lose-rate", "1001"},
         "--lose-rate 1001: a rate is a decimal number of answers in 1000, 0..1000"},
        {{"--ignore-writes", "3C"},
         "--ignore-writes 3C: REG:N, the first register in hexadecimal and a count"},
        {{"--ignore-writes", "3C:0"}, "--ignore-writes 3C:0: REG:N"},
        {{"--ignore-writes", "12345:1"}, "--ignore-writes 12345:1: REG:N"},
        {{"--type"}, "--type needs a value"},
        {{"--frobnicate", "1"}, "unknown option --frobnicate"},
        {{"--protection", "1"}, "--protection and --password go together"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(parseSimOptions(c.args, error)) << c.args[0];
        EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error) << error;
    }
}

TEST(SimOptions, ATypeOutsideTheTableIsKept) {
    std::string error;
    const auto o =
        parseSimOptions({"--type", "99", "--addr", "d3", "--caps", "0x05", "--serial", "7"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->device.typeCode, 99);
    EXPECT_EQ(o->device.version, "UNKN-1.00");
    EXPECT_EQ(o->device.address, 0xD3);
    EXPECT_EQ(o->device.caps, 0x05);
    EXPECT_EQ(o->device.serial, 7u);
    EXPECT_NE(std::string(kSimUsage).find("Any other code"), std::string::npos);
    VirtualDevice device(o->device);
    const auto answer = device.handleFrame(link::buildReadRequest(0xD3, 0x0012, 1));
    ASSERT_TRUE(answer);
    const auto check = link::validateAnswer(*answer, 0xD3, 1);
    ASSERT_TRUE(check.ok());
    EXPECT_EQ(check.data[1], 99);
}

// --ignore-writes makes a device that answers every write as done and keeps the named
// registers as they were, behaviours included (a kept address does not move the device).
TEST(SimOptions, IgnoredWritesAreAnsweredAndKeepTheRegisters) {
    std::string error;
    const auto o = parseSimOptions({"--type", "52", "--ignore-writes", "33:2"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->ignoreWritesFirst, 0x33);
    EXPECT_EQ(o->ignoreWritesCount, 2);
    VirtualDevice device(o->device);
    installBehaviours(device, platform::Clock::system());
    device.faults().ignoreWritesFirst = o->ignoreWritesFirst;
    device.faults().ignoreWritesCount = o->ignoreWritesCount;
    const auto before = device.withMemory([](RegisterMemory& m) { return m.bytes(0x32, 4); });
    const std::vector<std::uint8_t> data{0x01, 0x02, 0x01, 0xE5, 0x00, 0x07, 0x00, 0x09};
    const auto answer = device.handleFrame(link::buildWriteRequest(0xF0, 0x32, data));
    ASSERT_TRUE(answer);
    EXPECT_TRUE(link::validateAnswer(*answer, 0xF0, std::nullopt).ok());
    const auto after = device.withMemory([](RegisterMemory& m) { return m.bytes(0x32, 4); });
    EXPECT_EQ(after, (std::vector<std::uint8_t>{0x01, 0x02, before[2], before[3], before[4],
                                                before[5], 0x00, 0x09}));
    EXPECT_EQ(device.address(), 0xF0);
    EXPECT_NE(std::string(kSimUsage).find("--ignore-writes REG:N"), std::string::npos);
}

TEST(SimOptions, ZrsimSaysWhatWasWrongAndHowToAsk) {
    const auto r = test::runProgram(ZR_ZRSIM_PATH, {"--baud", "1234"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(
        r.err.rfind(
            "zrsim: --baud 1234: the speed is 9600, 19200, 38400, 57600 or 115200\nusage: zrsim",
            0),
        0u)
        << r.err;
}

// A device never answers the broadcast address, even one set to it by a configuration.
TEST(VirtualDevice, NeverAnswersAtTheBroadcastAddress) {
    auto setup = test::setupFor(52);
    VirtualDevice atF0(setup);
    EXPECT_FALSE(atF0.handleFrame(link::buildReadRequest(0x00, 0x0012, 1)));
    setup.address = 0x00;
    VirtualDevice atZero(setup);
    EXPECT_FALSE(atZero.handleFrame(link::buildReadRequest(0x00, 0x0012, 1)));
    EXPECT_FALSE(atZero.handleFrame(link::buildWriteRequest(0x00, 0x0032, link::Bytes{0, 1})));
    EXPECT_EQ(atZero.answerCount(), 0);
}

}  // namespace
}  // namespace zr::sim
