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

// Each case must fail with a message that begins with the option and the value as typed, so the
// leading space in " 5" shows up as two spaces in the message.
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
        // Only the start of the message is compared. That lets several entries leave out the tail,
        // such as the longer explanation after "REG:N".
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
    // Modbus sends the high byte of a register first, so data[1] is the low byte of register
    // 0x0012, where the type code is.
    EXPECT_EQ(check.data[1], 99);
}

// --ignore-writes makes a device that answers every write as done and keeps the named
// registers as they were, behaviours included (a kept address does not move the device).
TEST(SimOptions, IgnoredWritesAreAnsweredAndKeepTheRegisters) {
    std::string error;
    // The register is hexadecimal and the count is decimal: 33:2 covers registers 0x33 and 0x34.
    const auto o = parseSimOptions({"--type", "52", "--ignore-writes", "33:2"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->ignoreWritesFirst, 0x33);
    EXPECT_EQ(o->ignoreWritesCount, 2);
    VirtualDevice device(o->device);
    installBehaviours(device, platform::Clock::system());
    // Parsing only records the wish in the options. The device ignores writes once the two values
    // are copied into its faults.
    device.faults().ignoreWritesFirst = o->ignoreWritesFirst;
    device.faults().ignoreWritesCount = o->ignoreWritesCount;
    const auto before = device.withMemory([](RegisterMemory& m) { return m.bytes(0x32, 4); });
    // One write over four registers, 0x32 to 0x35, with the ignored pair in the middle. Register
    // 0x33 would get 0x01E5.
    const std::vector<std::uint8_t> data{0x01, 0x02, 0x01, 0xE5, 0x00, 0x07, 0x00, 0x09};
    const auto answer = device.handleFrame(link::buildWriteRequest(0xF0, 0x32, data));
    ASSERT_TRUE(answer);
    EXPECT_TRUE(link::validateAnswer(*answer, 0xF0, std::nullopt).ok());
    const auto after = device.withMemory([](RegisterMemory& m) { return m.bytes(0x32, 4); });
    // Bytes 2 to 5 are the two ignored registers and keep their earlier content, while the
    // registers on either side take the new values. The fault therefore works register by register
    // and does not drop the whole write.
    EXPECT_EQ(after, (std::vector<std::uint8_t>{0x01, 0x02, before[2], before[3], before[4],
                                                before[5], 0x00, 0x09}));
    EXPECT_EQ(device.address(), 0xF0);
    EXPECT_NE(std::string(kSimUsage).find("--ignore-writes REG:N"), std::string::npos);
}

// Runs the real program, because the exit code and the usage text after the message are not
// visible through parseSimOptions.
TEST(SimOptions, ZrsimSaysWhatWasWrongAndHowToAsk) {
    const auto r = test::runProgram(ZR_ZRSIM_PATH, {"--baud", "1234"});
    EXPECT_EQ(r.exitCode, 2);
    // Searching backwards from position 0 can match only at the very start, so the result is 0
    // exactly when the error output begins with this text.
    EXPECT_EQ(
        r.err.rfind(
            "zrsim: --baud 1234: the speed is 9600, 19200, 38400, 57600 or 115200\nusage: zrsim",
            0),
        0u)
        << r.err;
}

// A line of several devices: each --device entry is one device's options as KEY=VALUE
// items; the line's own options stay plain.
TEST(SimOptions, DeviceEntriesDescribeALine) {
    std::string error;
    // A comma separates items but also the inputs of io-open, so the 5 after "io-open=2," has to
    // be taken as part of that list and not as a new item. Keys without a value, such as silent,
    // are switches.
    const auto o = parseSimOptions(
        {"--device", "type=63,addr=F0,baud=9600", "--wire-time", "--device",
         "type=53,addr=D0,baud=19200,format=8O1,serial=77,latency=40,io-open=2,5,silent",
         "--link", "/tmp/line"},
        error);
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->endpoint.wireTime);
    EXPECT_EQ(o->endpoint.linkPath, "/tmp/line");
    // The devices come in the order of their entries, and each starts from the defaults: the first
    // has no latency and no silent item, and the second entry's values do not reach it.
    const auto line = o->devices();
    ASSERT_EQ(line.size(), 2u);
    EXPECT_EQ(line[0].device.typeCode, 63);
    EXPECT_EQ(line[0].device.address, 0xF0);
    // The entry names only the speed, so the format falls back to N1.
    EXPECT_EQ(line[0].device.line, (platform::LineSettings{9600, platform::FrameFormat::N1}));
    EXPECT_EQ(line[0].device.version, "ZOVA-2.18");
    EXPECT_EQ(line[0].device.latencyMs, kDefaultLatencyMs);
    EXPECT_FALSE(line[0].silent);
    EXPECT_EQ(line[1].device.line, (platform::LineSettings{19200, platform::FrameFormat::O1}));
    EXPECT_EQ(line[1].device.serial, 77u);
    EXPECT_EQ(line[1].device.latencyMs, 40);
    // Inputs 2 and 5 are bits 1 and 4, which shows that both numbers of the list arrived.
    EXPECT_EQ(line[1].ioOpen, 0b10010);
    EXPECT_TRUE(line[1].silent);

    // The single-device options are a line of one.
    const auto one = parseSimOptions({"--type", "64", "--latency", "0"}, error);
    ASSERT_TRUE(one) << error;
    ASSERT_EQ(one->devices().size(), 1u);
    EXPECT_EQ(one->devices()[0].device.typeCode, 64);
    // A latency of 0 is a value of its own and is not replaced by the default.
    EXPECT_EQ(one->devices()[0].device.latencyMs, 0);
}

// A bad entry is quoted whole before the reason. Where an item's value is at fault, the reason is
// the one the plain option gives: addr=00 is reported as "--addr 00: ..." after the entry.
TEST(SimOptions, BadDeviceEntriesAreNamed) {
    const struct {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"--device", "type=63", "--addr", "F1"},
         "--addr: with --device, every device option goes into a --device entry as KEY=VALUE"},
        {{"--device", "type=63,colour=red"}, "--device type=63,colour=red: unknown key colour"},
        {{"--device", "type=63,wire-time"},
         "--device type=63,wire-time: wire-time belongs to the line, not to one device"},
        {{"--device", "type=63,,addr=F0"}, "--device type=63,,addr=F0: an empty item"},
        {{"--device", "addr"}, "--device addr: addr needs a value: addr=VALUE"},
        {{"--device", "type=63,loud"}, "--device type=63,loud: unknown option --loud"},
        {{"--device", "addr=00"}, "--device addr=00: --addr 00: an address is one or two"},
        {{"--device", "latency=99999"}, "--device latency=99999: --latency 99999: the latency is"},
        {{"--device", "type=52,event-log=full"},
         "--device type=52,event-log=full: --event-log and --log-silent-at need a fuel controller"},
        {{"--device"}, "--device needs a value"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(parseSimOptions(c.args, error)) << c.args[1];
        EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error) << error;
    }
    std::vector<std::string> tooMany;
    // Thirty-three entries are one more than a line holds. Each is valid alone, and the shared
    // address is not what gets them refused, since two devices at one address are a case the
    // simulator supports.
    for (int i = 0; i < 33; ++i) tooMany.insert(tooMany.end(), {"--device", "addr=F0"});
    std::string error;
    EXPECT_FALSE(parseSimOptions(tooMany, error));
    EXPECT_EQ(error, "--device: a line holds at most 32 devices");
}

// Two devices that answer one request talk over each other: the program gets bytes that
// name the address and fail the frame check, never a valid answer of either.
TEST(PtyEndpoint, TwoDevicesAtOneAddressSpoilEachOthersAnswers) {
    auto a = test::setupFor(52);
    auto b = test::setupFor(52);  // the same type: even the same answer collides
    b.serial = 99;
    // The first setup becomes rig.device, and the second is others[0].
    test::SimRig rig({a, b});
    link::Bytes answer;
    // Seven bytes is the full answer to a one-register read: address, function, byte count, two
    // data bytes and two check bytes. Ok here means only that bytes arrived, so validity is
    // checked separately below.
    ASSERT_EQ(rig.link.transact(link::buildReadRequest(0xF0, 0x0012, 1), 7, std::chrono::milliseconds(200), answer),
              link::LinkError::Ok);
    ASSERT_FALSE(answer.empty());
    EXPECT_EQ(answer[0], 0xF0);
    EXPECT_FALSE(link::validateAnswer(answer, 0xF0, 1).ok());
    // Both devices did answer, so the damage comes from the answers meeting on the line and not
    // from a device that stayed silent.
    EXPECT_EQ(rig.device.answerCount(), 1);
    EXPECT_EQ(rig.others[0]->answerCount(), 1);
    // Each at its own address answers alone.
    rig.others[0]->setAddress(0xF1);
    std::uint16_t type = 0;
    EXPECT_TRUE(rig.link.readOne(0x0012, std::chrono::milliseconds(200), type).ok());
    rig.link.setAddress(0xF1);
    EXPECT_TRUE(rig.link.readOne(0x0012, std::chrono::milliseconds(200), type).ok());
    // The low byte 0x34 is 52, the type code of both devices.
    EXPECT_EQ(type, 0x0134);
}

// A device answers after its latency, each its own.
TEST(PtyEndpoint, EachDeviceAnswersAfterItsOwnLatency) {
    auto quick = test::setupFor(52);
    auto slow = test::setupFor(63);
    slow.address = 0xF1;
    // 80 ms lies between the two waits used below: too long for the 40 ms read and well within the
    // 300 ms one.
    slow.latencyMs = 80;
    test::SimRig rig({quick, slow});
    std::uint16_t type = 0;
    EXPECT_TRUE(rig.link.readOne(0x0012, std::chrono::milliseconds(40), type).ok());
    rig.link.setAddress(0xF1);
    // The slow device is present but late, and the link reports that as no answer, just as it
    // would for a missing device.
    EXPECT_EQ(rig.link.readOne(0x0012, std::chrono::milliseconds(40), type).error, link::LinkError::NoAnswer);
    EXPECT_TRUE(rig.link.readOne(0x0012, std::chrono::milliseconds(300), type).ok());
    // The high byte of this register is not part of the type code, so it is masked off.
    EXPECT_EQ(type & 0xFF, 63);
}

// A device never answers the broadcast address, even one set to it by a configuration.
TEST(VirtualDevice, NeverAnswersAtTheBroadcastAddress) {
    auto setup = test::setupFor(52);
    VirtualDevice atF0(setup);
    EXPECT_FALSE(atF0.handleFrame(link::buildReadRequest(0x00, 0x0012, 1)));
    // The request now matches the device's own address, which would normally get an answer, so
    // this device tests the broadcast rule itself and not a mismatch of addresses.
    setup.address = 0x00;
    VirtualDevice atZero(setup);
    EXPECT_FALSE(atZero.handleFrame(link::buildReadRequest(0x00, 0x0012, 1)));
    EXPECT_FALSE(atZero.handleFrame(link::buildWriteRequest(0x00, 0x0032, link::Bytes{0, 1})));
    // Confirms that no answer was even counted. Whether the write took effect is not checked.
    EXPECT_EQ(atZero.answerCount(), 0);
}

}  // namespace
}  // namespace zr::sim
