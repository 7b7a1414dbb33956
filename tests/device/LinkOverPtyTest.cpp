// The Modbus link end to end: the real serial port on a pty, the simulator behind it.
#include <gtest/gtest.h>

#include <chrono>

#include "core/link/ReplyTimeouts.h"
#include "support/SimRig.h"

namespace zr::link {
namespace {

using namespace std::chrono_literals;
using test::SimRig;

TEST(LinkOverPty, ReadsTypeRegisterAsHostValue) {
    SimRig rig(test::setupFor(52, 0x05));
    std::uint16_t value = 0;
    ASSERT_TRUE(rig.link.readOne(0x0012, 200ms, value).ok());
    EXPECT_EQ(value, 0x0534);
}

TEST(LinkOverPty, WritesAndReadsBack) {
    SimRig rig(test::setupFor(53));
    // Register 0033 keeps the device at its address F0: a new one would take effect at once.
    const Bytes block{0x0A, 0x25, 0x01, 0xF0};
    ASSERT_TRUE(rig.link.writeRegisters(0x0032, block, 800ms).ok());
    const auto ex = rig.link.readExact(0x0032, 2, 400ms);
    ASSERT_TRUE(ex.ok());
    EXPECT_EQ(ex.data, block);
}

struct FaultCase {
    const char* name;
    void (*inject)(sim::Faults&);
    LinkError expected;
};

TEST(LinkOverPty, RejectsBrokenAnswers) {
    const FaultCase cases[] = {
        {"exception answer", [](sim::Faults& f) { f.exceptionNext = 0x04; }, LinkError::ExceptionAnswer},
        {"foreign address", [](sim::Faults& f) { f.foreignAddressNext = true; }, LinkError::ForeignAddress},
        {"bad crc", [](sim::Faults& f) { f.corruptNextCrc = true; }, LinkError::BadCrc},
        {"byte count larger than data", [](sim::Faults& f) { f.overstateNextByteCount = true; },
         LinkError::ShortAnswer},
        {"silence", [](sim::Faults& f) { f.dropAfter = 0; }, LinkError::NoAnswer},
    };
    for (const auto& c : cases) {
        SimRig rig(test::setupFor(52));
        c.inject(rig.device.faults());
        const auto ex = rig.link.readRegisters(0x0010, 2, 200ms);
        EXPECT_EQ(ex.error, c.expected) << c.name;
        EXPECT_TRUE(ex.data.empty()) << c.name;
        EXPECT_EQ(ex.answered(), c.expected != LinkError::NoAnswer) << c.name;
    }
}

TEST(LinkOverPty, RegisterTheDeviceDoesNotHoldGetsAnExceptionCode) {
    SimRig rig(test::setupFor(52));
    const auto ex = rig.link.readRegisters(0x0100, 1, 200ms);
    EXPECT_EQ(ex.error, LinkError::ExceptionAnswer);
    EXPECT_EQ(ex.exceptionCode, 0x02);
}

TEST(LinkOverPty, ShortAnswerIsNotCompletedByAnEarlierOne) {
    SimRig rig(test::setupFor(52));
    const auto first = rig.link.readRegisters(0x0010, 2, 200ms);
    ASSERT_TRUE(first.ok());
    rig.device.faults().truncateNext = 2;  // the same answer, its CRC cut off
    const auto second = rig.link.readRegisters(0x0010, 2, 200ms);
    EXPECT_EQ(second.error, LinkError::ShortAnswer);
    EXPECT_EQ(second.received, 7u);
}

TEST(LinkOverPty, OneRegisterReadNeedsTheSevenByteAnswer) {
    SimRig rig(test::setupFor(52));
    rig.device.faults().trimNextData = 1;  // a valid 6-byte answer with one data byte
    std::uint16_t value = 0xBEEF;
    EXPECT_EQ(rig.link.readOne(0x0012, 200ms, value).error, LinkError::WrongLength);
    EXPECT_EQ(value, 0xBEEF);
    EXPECT_TRUE(rig.link.readOne(0x0012, 200ms, value).ok());
}

TEST(LinkOverPty, SilentDeviceCostsTheReadTimeoutOfTheSpeed) {
    for (int speedIndex : {2, 1}) {
        sim::DeviceSetup setup = test::setupFor(52);
        setup.line.baud = platform::speedFromIndex(speedIndex);
        SimRig rig(setup);
        rig.device.faults().silent = true;
        const auto start = std::chrono::steady_clock::now();
        const auto ex = rig.link.readRegisters(0x0000, 4, readTimeout(speedIndex));
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(ex.error, LinkError::NoAnswer);
        EXPECT_GE(waited, readTimeout(speedIndex)) << speedIndex;
    }
}

TEST(LinkOverPty, DeviceAnswersOnlyAtItsOwnLineSettingsAndAddress) {
    sim::DeviceSetup setup = test::setupFor(63);
    setup.line = {9600, platform::FrameFormat::O1};
    setup.address = 0xF9;
    SimRig rig(setup);
    std::uint16_t value = 0;
    EXPECT_TRUE(rig.link.readOne(0x0012, 200ms, value).ok());

    const platform::LineSettings wrong[] = {
        {9600, platform::FrameFormat::N1},
        {9600, platform::FrameFormat::N2},
        {19200, platform::FrameFormat::O1},
    };
    for (const auto& line : wrong) {
        rig.reopen(line);
        EXPECT_EQ(rig.link.readOne(0x0012, 100ms, value).error, LinkError::NoAnswer)
            << line.baud << " " << platform::frameFormatName(line.format);
    }
    rig.reopen(setup.line);
    rig.link.setAddress(0xF8);
    EXPECT_EQ(rig.link.readOne(0x0012, 100ms, value).error, LinkError::NoAnswer);
    rig.link.setAddress(0xF9);
    EXPECT_TRUE(rig.link.readOne(0x0012, 200ms, value).ok());
}

TEST(LinkOverPty, NoPortMeansNoAnswer) {
    platform::SerialPort closed;
    ModbusLink link(closed);
    EXPECT_EQ(link.readRegisters(0x12, 1, 10ms).error, LinkError::NoPort);
}

}  // namespace
}  // namespace zr::link
