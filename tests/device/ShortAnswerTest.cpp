// Answers whose byte count is smaller than asked for, with a valid CRC and padded with
// zeros to the length asked for: the frame's length looks right, only the byte count
// tells. Every reader of answer data must take them as failures, never read past them.
#include <gtest/gtest.h>

#include <functional>

#include "core/app/Language.h"
#include "core/config/ConfigReader.h"
#include "core/config/ConfigRegisters.h"
#include "core/link/Identification.h"
#include "core/link/ReplyTimeouts.h"
#include "core/protection/Protection.h"
#include "core/protection/ProtectionCommands.h"
#include "core/config/UserString.h"
#include "core/session/DeviceSession.h"
#include "support/CaptureLog.h"
#include "support/NoSleepClock.h"
#include "support/RecordingEvents.h"
#include "support/SimRig.h"

namespace zr::link {
namespace {

using namespace std::chrono_literals;
using test::CaptureLog;
using test::SimRig;

class ShortAnswerTest : public ::testing::Test {
  protected:
    void SetUp() override { app::setLanguage(app::Language::English); }
    void TearDown() override { app::setLanguage(app::Language::Russian); }
};

TEST_F(ShortAnswerTest, TheLinkRefusesAByteCountBelowTheRegistersAskedFor) {
    SimRig rig(test::setupFor(52));
    rig.device.faults().shortByteCount = 2;
    std::uint16_t value = 0xBEEF;
    const Exchange one = rig.link.readOne(kRegTypeCaps, 200ms, value);
    EXPECT_EQ(one.error, LinkError::WrongLength);
    EXPECT_EQ(one.received, 7u);  // F0 03 00 71 03 00 00: the length of a whole answer
    EXPECT_TRUE(one.data.empty());
    EXPECT_EQ(value, 0xBEEF);
    const std::pair<std::uint16_t, std::uint16_t> reads[] = {
        {kRegSerial, 2}, {kRegVersion, 5}, {0x0032, 7}};
    for (const auto& [reg, count] : reads) {
        const Exchange ex = rig.link.readRegisters(reg, count, 200ms);
        EXPECT_EQ(ex.error, LinkError::WrongLength) << count;
        EXPECT_EQ(ex.received, readAnswerLength(count)) << count;
        EXPECT_TRUE(ex.data.empty()) << count;
    }
    rig.device.faults().shortByteCount = 0;
    EXPECT_TRUE(rig.link.readOne(kRegTypeCaps, 200ms, value).ok());
    EXPECT_EQ(value, 0x0134);
}

// Each reader of the core against a device whose every read answer is short by `fewer`
// bytes: it must report no value, whatever it does with the log.
TEST_F(ShortAnswerTest, EveryReaderTakesAShortAnswerAsAFailure) {
    struct Case {
        const char* name;
        std::uint8_t type;
        std::uint16_t protectionLevel;
        std::function<bool(SimRig&, CaptureLog&)> gotValue;
    };
    auto& clock = platform::Clock::system();
    const Case cases[] = {
        {"identification", 52, 0,
         [&](SimRig& r, CaptureLog& log) {
             return identifyAttempts(r.link, clock, log, 2).identified();
         }},
        {"serial number", 52, 0,
         [&](SimRig& r, CaptureLog&) {
             return readSerialNumber(r.link, clock, 200ms).has_value();
         }},
        {"version text", 52, 0,
         [&](SimRig& r, CaptureLog&) { return readVersionText(r.link, clock, 200ms).has_value(); }},
        {"protection level", 53, 1,
         [&](SimRig& r, CaptureLog&) {
             return protection::readProtectionLevel(r.link, clock).has_value();
         }},
        {"request key", 53, 1,
         [&](SimRig& r, CaptureLog& log) {
             return protection::readRequestKey(r.link, log, 1).done();
         }},
        {"identifier string", 53, 0,
         [&](SimRig& r, CaptureLog& log) {
             return config::readUserString(r.link, log, config::UserStringReader::Button)
                 .has_value();
         }},
        {"fuel configuration", 53, 0,
         [&](SimRig& r, CaptureLog& log) {
             return config::readConfiguration(r.link, log, {53, 1, true, true}).ok();
         }},
        {"reader configuration", 52, 0,
         [&](SimRig& r, CaptureLog& log) {
             return config::readConfiguration(r.link, log, {52, 1, true, false}).ok();
         }},
    };
    for (const auto& c : cases) {
        for (int fewer : {1, 2, 8}) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(fewer) + " bytes fewer");
            auto setup = test::setupFor(c.type);
            if (c.protectionLevel != 0) {
                setup.protectionLevel = c.protectionLevel;
                setup.password = "Abcd2345";
            }
            SimRig rig(setup);
            rig.device.faults().shortByteCount = fewer;
            CaptureLog log;
            EXPECT_FALSE(c.gotValue(rig, log));
            // The same reader gets its value once the device answers whole again.
            rig.device.faults().shortByteCount = 0;
            EXPECT_TRUE(c.gotValue(rig, log));
        }
    }
}

TEST_F(ShortAnswerTest, AShortConfigurationBlockIsAPacketErrorWithNothingToApply) {
    SimRig rig(test::setupFor(53));
    rig.device.faults().shortByteCount = 14;  // half the fuel block, padded to 33 bytes
    CaptureLog log;
    const auto read = config::readConfiguration(rig.link, log, {53, 1, false, true});
    EXPECT_EQ(read.status, config::ConfigReadStatus::PacketError);
    EXPECT_FALSE(read.image || read.fuelPage || read.readerPage || read.userString);
    EXPECT_TRUE(read.raw.empty());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text, "Configuration: packet error");
    EXPECT_EQ(log.lines()[0].colour, app::kLogError);
}

// The connection sequence of the window's device thread: identified, but the
// configuration comes short. The device is connected without a page to show.
TEST_F(ShortAnswerTest, ConnectionGoesOnWithoutTheConfigurationWhenItsAnswerIsShort) {
    auto setup = test::setupFor(52);
    setup.line.baud = 115200;
    SimRig rig(setup, {.openPort = false});
    rig.device.onRead(config::kRegConfig, 7,
                      [&](sim::RegisterMemory&, std::uint16_t, std::uint16_t) {
                          rig.device.faults().shortByteCount = 2;
                          return std::optional<std::uint8_t>();
                      });
    link::LinkState state;
    test::RecordingEvents events;
    test::NoSleepClock clock;
    session::DeviceSession session(state, clock, events);
    session.applyLineSettings(4, 0);
    session.setAddress(setup.address);
    session.linkRestart(rig.endpoint->path());
    ASSERT_EQ(events.connected.size(), 1u);
    const auto& config = events.connected[0].config;
    EXPECT_EQ(config.status, config::ConfigReadStatus::PacketError);
    EXPECT_FALSE(config.image || config.readerPage);
    EXPECT_EQ(events.count("Configuration: packet error"), 1);
    EXPECT_TRUE(state.linkUp && state.linkIdle);
}

}  // namespace
}  // namespace zr::link
