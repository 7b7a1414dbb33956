/*
 * Identifies simulated devices over a rig's link and checks the result, the log, and the reading
 * of serial number and version. Each case sets up a device of one type code, runs identifyAttempts
 * with a limit on the attempts, and looks at what came back. Served types are identified without a
 * log line, an unknown type is logged at every attempt, the angle sensor ends the attempts at
 * once, and a silent device leaves nothing in the log.
 */
#include <gtest/gtest.h>

#include "core/app/Language.h"
#include "core/link/DeviceType.h"
#include "core/link/Identification.h"
#include "core/link/ReplyTimeouts.h"
#include "support/CaptureLog.h"
#include "support/SimRig.h"

namespace zr::link {
namespace {

using namespace std::chrono_literals;

TEST(Identification, EveryServedTypeWithSerialVersionAndTitle) {
    app::setLanguage(app::Language::English);
    const struct {
        std::uint8_t type;
        std::uint8_t caps;
        const char* version;
        int firmware;
        const char* title;
    } cases[] = {
        {52, 0x05, "VAZA-2.17", 217, "ZR-CardReader Raze (EM) + Wiegand"},
        {63, 0x03, "ZOVA-2.18", 218, "ZR-CardReader Raze (EM+NFC)"},
        {72, 0x02, "VIVO-2.18", 218, "ZR-CardReader Raze (NFC)"},
        {53, 0x01, "DOZE-1.31", 131, "VURE Raze fuelling controller (EM)"},
        {64, 0x04, "DUZI-1.25", 125, "VURE Raze fuelling controller + Wiegand"},
        {71, 0x01, "ZOVA-1.05", 105, "RE-Zezoro-D magnetic tag reader"},
    };
    for (const auto& c : cases) {
        auto setup = test::setupFor(c.type, c.caps);
        setup.serial = 654321;
        test::SimRig rig(setup);
        test::CaptureLog log;
        const auto id = identifyAttempts(rig.link, platform::Clock::system(), log, 1);
        ASSERT_TRUE(id.identified()) << int{c.type};
        EXPECT_EQ(id.typeCode, c.type);
        EXPECT_EQ(id.caps, c.caps);
        EXPECT_EQ(readSerialNumber(rig.link, platform::Clock::system(), readTimeout(1)), 654321u);
        const auto version = readVersionText(rig.link, platform::Clock::system(), readTimeout(1));
        ASSERT_TRUE(version);
        EXPECT_EQ(*version, c.version);
        // Major and minor are run together, the minor as two digits: 2.17 gives 217 and 1.05 gives
        // 105.
        EXPECT_EQ(parseFirmwareVersion(*version), c.firmware);
        EXPECT_EQ(typeTitle(id.typeCode, id.caps), c.title);
        EXPECT_TRUE(log.lines().empty());
    }
}

TEST(Identification, UnknownTypeIsReportedAtEveryAttempt) {
    app::setLanguage(app::Language::English);
    test::SimRig rig(test::setupFor(99));
    test::CaptureLog log;
    const auto id = identifyAttempts(rig.link, platform::Clock::system(), log, 5);
    EXPECT_FALSE(id.identified());
    EXPECT_EQ(log.count("Unknown device"), 5);
    EXPECT_EQ(log.lines().front().colour, app::kLogSuccess);
}

TEST(Identification, AngleSensorStopsTheAttempts) {
    app::setLanguage(app::Language::Russian);
    test::SimRig rig(test::setupFor(42));
    test::CaptureLog log;
    const auto id = identifyAttempts(rig.link, platform::Clock::system(), log, 5);
    EXPECT_EQ(id.status, IdentifyStatus::AngleSensor);
    // One answer for five allowed attempts: the sensor was recognised at the first and not asked
    // again.
    EXPECT_EQ(rig.device.answerCount(), 1);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text, "У датчика угла наклона свой конфигуратор");
    EXPECT_EQ(log.lines()[0].colour, app::kLogError);
}

TEST(Identification, SilentDeviceIsNotIdentifiedAndSerialFailsQuietly) {
    test::SimRig rig(test::setupFor(52));
    rig.device.faults().silent = true;
    test::CaptureLog log;
    EXPECT_FALSE(identifyAttempts(rig.link, platform::Clock::system(), log, 2).identified());
    // The short time-out bounds the wait; the failure shows in the empty result and not in the
    // log.
    EXPECT_FALSE(readSerialNumber(rig.link, platform::Clock::system(), 50ms));
    EXPECT_TRUE(log.lines().empty());
}

}  // namespace
}  // namespace zr::link
