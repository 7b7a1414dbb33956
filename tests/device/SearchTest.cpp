// The address and speed search against a simulated device with unknown settings.
#include <gtest/gtest.h>

#include "core/app/Language.h"
#include "core/session/DeviceSession.h"
#include "support/NoSleepClock.h"
#include "support/RecordingEvents.h"
#include "support/SimRig.h"

namespace zr::session {
namespace {

using namespace std::chrono_literals;

// The pauses of the search are skipped and the probe waits are short, so a full sweep
// of 20 line settings stays a few seconds; the order and the tries are the device's.
constexpr SearchTiming kFast{25ms, 2, true, 5ms};

struct SearchRig {
    explicit SearchRig(const sim::DeviceSetup& setup) : sim(setup, {.openPort = false}), session(state, clock, events) {
        EXPECT_EQ(session.openPort(sim.endpoint->path()), platform::OpenError::None);
        session.applyLineSettings(1, 0);
        session.setAddress(0x42);
    }
    test::SimRig sim;
    test::NoSleepClock clock;
    link::LinkState state;
    test::RecordingEvents events;
    DeviceSession session;
};

TEST(Search, FindsA9600OddParityDeviceAtF9OnlyAfterTheOther19Settings) {
    app::setLanguage(app::Language::English);
    auto setup = test::setupFor(63);
    setup.line = {9600, platform::FrameFormat::O1};
    setup.address = 0xF9;
    SearchRig rig(setup);
    rig.state.linkIdle = true;
    EXPECT_TRUE(rig.session.search(1, kFast));

    // Speeds 19200, 115200, 57600, 38400, 9600; formats 8-N-1, 8-E-1, 8-N-2, 8-O-1.
    const std::vector<std::pair<int, int>> expected = [] {
        std::vector<std::pair<int, int>> v;
        for (int s : {1, 4, 3, 2, 0})
            for (int f : {0, 3, 1, 2}) v.push_back({s, f});
        return v;
    }();
    EXPECT_EQ(rig.events.searchLines, expected);
    // At its own settings the device saw D0..D7 and then F9, never D8: the fast probe
    // found it, one try each.
    std::vector<std::uint8_t> tried;
    for (std::uint8_t a = 0xD0; a <= 0xD7; ++a) tried.push_back(a);
    tried.push_back(0xF9);
    EXPECT_EQ(rig.sim.device.requestAddresses(), tried);
    EXPECT_EQ(rig.events.count("Searching again with longer waits..."), 0);
    EXPECT_EQ(rig.events.count("Found address = F9, speed-9600"), 1);
    EXPECT_EQ(rig.session.address(), 0xF9);
    EXPECT_EQ(rig.session.speedIndex(), 0);
    EXPECT_EQ(rig.session.formatIndex(), 2);
    EXPECT_TRUE(rig.state.deviceFound);
    EXPECT_TRUE(rig.state.linkIdle);
    EXPECT_FALSE(rig.state.deviceConnected);
    EXPECT_EQ(rig.events.progressMax, 160);
    EXPECT_EQ(rig.events.searchResults, std::vector<bool>{true});
}

TEST(Search, NothingFoundRestoresAddressSpeedAndFormat) {
    app::setLanguage(app::Language::English);
    SearchRig rig(test::setupFor(52));
    rig.sim.device.faults().silent = true;
    rig.session.applyLineSettings(3, 1);
    EXPECT_FALSE(rig.session.search(0, {10ms, 1, true, 2ms}));
    EXPECT_EQ(rig.session.address(), 0x42);
    EXPECT_EQ(rig.session.speedIndex(), 3);
    EXPECT_EQ(rig.session.formatIndex(), 1);
    EXPECT_EQ(rig.session.port().settings(), (platform::LineSettings{57600, platform::FrameFormat::N2}));
    EXPECT_EQ(rig.events.searchLines.back(), (std::pair<int, int>{3, 1}));
    EXPECT_EQ(rig.events.count("Searching again with longer waits..."), 1);
    EXPECT_EQ(rig.events.count("Search returned no result"), 1);
    EXPECT_EQ(rig.events.progressLast, 19 * 8 + 8);  // the last step reaches the maximum
    EXPECT_FALSE(rig.state.deviceFound);
}

// Mode 0 tries F0 through F8 at every setting: once each with the fast probe, then, as
// nothing answered, twice each with the device's own timing.
TEST(Search, ModeZeroTriesF0ToF8InBothPasses) {
    app::setLanguage(app::Language::English);
    auto setup = test::setupFor(52);
    setup.address = 0x10;  // hears every request at its settings, answers none
    setup.line = {38400, platform::FrameFormat::N2};
    SearchRig rig(setup);
    EXPECT_FALSE(rig.session.search(0, {10ms, 2, true, 2ms}));
    std::vector<std::uint8_t> tried;
    for (std::uint8_t a = 0xF0; a <= 0xF8; ++a) tried.push_back(a);
    for (std::uint8_t a = 0xF0; a <= 0xF8; ++a) tried.insert(tried.end(), {a, a});
    EXPECT_EQ(rig.sim.device.requestAddresses(), tried);
    EXPECT_EQ(rig.events.searchLines.size(), 2u * 20 + 1);  // both passes, then the settings put back
}

// A device slower than the fast probe's margin is found by the second pass, which gives
// every address the device's own timing, and the search says it searches again.
TEST(Search, ADeviceSlowerThanTheMarginIsFoundByTheSecondPass) {
    app::setLanguage(app::Language::English);
    auto setup = test::setupFor(63);
    setup.address = 0xF3;
    setup.line = {19200, platform::FrameFormat::N1};
    setup.latencyMs = 60;
    SearchRig rig(setup);
    EXPECT_TRUE(rig.session.search(0, {100ms, 2, true, 5ms}));
    EXPECT_EQ(rig.events.count("Searching again with longer waits..."), 1);
    EXPECT_EQ(rig.events.count("Found address = F3, speed-19200"), 1);
    EXPECT_EQ(rig.session.address(), 0xF3);
    EXPECT_EQ(rig.session.speedIndex(), 1);
    EXPECT_EQ(rig.session.formatIndex(), 0);
}

}  // namespace
}  // namespace zr::session
