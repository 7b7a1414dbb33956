// Stopping the address and speed search: it ends at its next exchange, puts the
// address and line settings back and says it stopped, not that nothing was found.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/app/Language.h"
#include "core/session/DeviceSession.h"
#include "support/NoSleepClock.h"
#include "support/SimRig.h"

namespace zr::session {
namespace {

using namespace std::chrono_literals;

// Stops the search when it shows the address `stopAt`, and keeps what it shows.
class StoppingEvents final : public SessionEvents {
  public:
    DeviceSession* session = nullptr;
    int stopAt = -1;
    std::vector<int> addresses;
    std::vector<std::string> lines;
    std::vector<bool> results;

    void write(const std::string& text, int) override { lines.push_back(text); }
    void searchAddress(std::uint8_t address) override {
        addresses.push_back(address);
        if (address == stopAt) session->stopSearch();
    }
    void searchFinished(bool found) override { results.push_back(found); }
};

struct StopRig {
    StopRig() : sim(test::setupFor(52), {.openPort = false}), session(state, clock, events) {
        events.session = &session;
        sim.device.faults().silent = true;
        EXPECT_EQ(session.openPort(sim.endpoint->path()), platform::OpenError::None);
        session.applyLineSettings(4, 1);
        session.setAddress(0xF0);
        state.linkIdle = true;
    }
    test::SimRig sim;
    test::NoSleepClock clock;
    link::LinkState state;
    StoppingEvents events;
    DeviceSession session;
};

TEST(SearchStop, EndsBeforeTheNextAddressAndRestoresTheSettings) {
    app::setLanguage(app::Language::English);
    StopRig rig;
    rig.events.stopAt = 0x05;
    EXPECT_FALSE(rig.session.search(2, {10ms, 2}));
    // 00..05 tried (05 no more than shown), then the address it started from.
    EXPECT_EQ(rig.events.addresses, (std::vector<int>{0, 1, 2, 3, 4, 5, 0xF0}));
    EXPECT_EQ(rig.session.address(), 0xF0);
    EXPECT_EQ(rig.session.speedIndex(), 4);
    EXPECT_EQ(rig.session.formatIndex(), 1);
    EXPECT_EQ(rig.session.port().settings(),
              (platform::LineSettings{115200, platform::FrameFormat::N2}));
    EXPECT_EQ(std::count(rig.events.lines.begin(), rig.events.lines.end(), "Search stopped"), 1);
    EXPECT_EQ(
        std::count(rig.events.lines.begin(), rig.events.lines.end(), "Search returned no result"),
        0);
    EXPECT_EQ(rig.events.results, std::vector<bool>{false});
    EXPECT_TRUE(rig.state.linkIdle);
}

TEST(SearchStop, ANewerRequestEndsTheSearchOfAnOlderTicket) {
    app::setLanguage(app::Language::English);
    StopRig rig;
    const auto older = rig.session.takeSearchTicket();
    const auto newer = rig.session.takeSearchTicket();
    EXPECT_FALSE(rig.session.runSearch(2, older, {10ms, 2}));
    EXPECT_EQ(rig.events.addresses, std::vector<int>{0xF0});  // no address tried
    // The newer one runs; a stop then ends it as well.
    rig.events.addresses.clear();
    rig.events.stopAt = 0x01;
    EXPECT_FALSE(rig.session.runSearch(2, newer, {10ms, 2}));
    EXPECT_EQ(rig.events.addresses, (std::vector<int>{0, 1, 0xF0}));
}

}  // namespace
}  // namespace zr::session
