// The device session end to end: identification, polling, loss and the search against
// the simulator on a pty.
#include <gtest/gtest.h>

#include "core/app/Language.h"
#include "core/link/ReplyTimeouts.h"
#include "core/session/DeviceSession.h"
#include "sim/DeviceStatus.h"
#include "sim/SimOptions.h"
#include "support/NoSleepClock.h"
#include "support/RecordingEvents.h"
#include "support/SimRig.h"

namespace zr::session {
namespace {

using test::RecordingEvents;
using test::SimRig;

// Runs a device session against a simulated device and checks what the session reports as the
// device is identified, polled, lost and found again. The rig gives the session the simulator's
// baud rate, frame format and address, and restart() then opens the port by path and identifies
// the device. After that the tests drive the session with pollTick() in their own thread, so each
// state change follows a known number of polls. Results are read from two objects the session
// holds by reference: the link state and the recorded events. Both are declared before the
// session, so they are built first and outlive it.
struct SessionRig {
    explicit SessionRig(const sim::DeviceSetup& setup, platform::Clock& clock = platform::Clock::system())
        : sim(setup, {.openPort = false}), session(state, clock, events) {
        session.applyLineSettings(*platform::speedIndexOf(setup.line.baud), static_cast<int>(setup.line.format));
        session.setAddress(setup.address);
    }
    void restart() { session.linkRestart(sim.endpoint->path()); }

    SimRig sim;
    link::LinkState state;
    RecordingEvents events;
    DeviceSession session;
};

// Builds on the standard setup for the type and changes only the baud rate. SessionRig copies the
// rate into the session, so both ends stay matched.
sim::DeviceSetup fastSpec(std::uint8_t type, std::uint8_t caps = 0x01) {
    auto setup = test::setupFor(type, caps);
    setup.line.baud = 115200;  // the shortest reply time-outs
    return setup;
}

TEST(Session, LinkRestartIdentifiesEveryTypeWithTitleAndFeatures) {
    app::setLanguage(app::Language::English);
    const struct {
        std::uint8_t type;
        std::uint8_t caps;
        const char* title;
        bool protection;
    } cases[] = {
        {52, 0x01, "ZR-CardReader Raze (EM) + Wiegand", false},  // VAZA-2.17 forces Wiegand
        {63, 0x03, "ZR-CardReader Raze (EM+NFC)", false},
        {72, 0x02, "ZR-CardReader Raze (NFC)", false},
        {53, 0x01, "VURE Raze fuelling controller (EM) + Wiegand", true},
        {64, 0x00, "VURE Raze fuelling controller", true},
        {71, 0x01, "RE-Zezoro-D magnetic tag reader", false},
    };
    // A new rig for each type keeps events apart, so exactly one connection is expected each time.
    for (const auto& c : cases) {
        SessionRig rig(fastSpec(c.type, c.caps));
        rig.restart();
        ASSERT_EQ(rig.events.connected.size(), 1u) << int{c.type};
        const auto& d = rig.events.connected[0];
        EXPECT_EQ(d.title, c.title);
        EXPECT_EQ(d.features.protection, c.protection);
        EXPECT_EQ(d.identity.serial, 123456u);
        EXPECT_EQ(rig.events.serial, "123456");
        EXPECT_EQ(rig.events.version, sim::defaultVersion(c.type));
        EXPECT_TRUE(rig.state.linkUp && rig.state.deviceConnected && rig.state.linkIdle && rig.state.deviceFound);
        EXPECT_EQ(rig.state.protectionSupported, c.protection);
        // A level is present exactly for the types that support protection; for the others the
        // optional stays empty rather than holding zero.
        EXPECT_EQ(d.protectionLevel.has_value(), c.protection);
        EXPECT_TRUE(d.config.ok()) << int{c.type};
        EXPECT_EQ(d.config.fuelPage.has_value(), c.protection);  // both fuel types here have protection
        EXPECT_EQ(rig.events.ports[static_cast<std::size_t>(rig.events.selectedPort)], rig.sim.endpoint->path());
        EXPECT_EQ(rig.events.count(rig.sim.endpoint->path() + " - open"), 1);
    }
}

TEST(Session, NoDeviceGivesTheOfflineFamilyOfTheRadioButtons) {
    SessionRig rig(fastSpec(52));
    // Silenced before the restart, so no identification can succeed and the session starts out
    // offline.
    rig.sim.device.faults().silent = true;
    rig.restart();
    rig.session.setOfflineFuelFamily(true);
    rig.session.pollTick();
    EXPECT_EQ(rig.events.offline, (std::vector<std::uint8_t>{52, 53}));
    // A loss is reported only for a device that had been connected, and here none was.
    EXPECT_EQ(rig.events.lost, 0);
    EXPECT_FALSE(rig.state.linkUp);
}

TEST(Session, CardReaderIsLostAfterTenUnansweredPollsAndOneFailedAttempt) {
    SessionRig rig(fastSpec(63));
    rig.restart();
    rig.session.pollTick();  // one answered poll sets the budget to 10
    EXPECT_EQ(rig.session.missBudget(), 10);
    rig.sim.device.faults().silent = true;  // the cable is pulled
    // Nine misses use up all but one of the budget of 10, so the link must still be up; the tenth,
    // below, takes it down.
    for (int i = 0; i < 9; ++i) rig.session.pollTick();
    EXPECT_TRUE(rig.state.linkUp);
    rig.session.pollTick();
    EXPECT_FALSE(rig.state.linkUp);
    // Loss comes in two stages: the last missed poll clears linkUp only, while deviceConnected
    // holds until the identification attempt of the next poll has failed too.
    EXPECT_TRUE(rig.state.deviceConnected);
    EXPECT_EQ(rig.events.lost, 0);
    rig.session.pollTick();  // one identification attempt fails
    EXPECT_EQ(rig.events.lost, 1);
    EXPECT_FALSE(rig.state.deviceConnected);
    EXPECT_FALSE(rig.state.deviceFound);
    // The stored identity is cleared with the loss, so no old version is left to be taken for the
    // current one.
    EXPECT_EQ(rig.session.identity().firmwareVersion, 0);

    rig.sim.device.faults().silent = false;  // and plugged back in
    rig.session.pollTick();
    // Counted since the start: one connection from the restart and one from this single poll, with
    // no further restart.
    EXPECT_EQ(rig.events.connected.size(), 2u);
    EXPECT_TRUE(rig.state.linkUp && rig.state.deviceConnected);
}

TEST(Session, FuelControllerIsLostAfterFivePollsAndGarbledAnswersDoNotCount) {
    SessionRig rig(fastSpec(53));
    rig.restart();
    rig.session.pollTick();
    EXPECT_EQ(rig.session.missBudget(), 5);
    // Spoils one answer only. The budget must read 5 and not 4 afterwards, because a damaged
    // answer still shows that a device is there.
    rig.sim.device.faults().corruptNextCrc = true;
    rig.session.pollTick();
    EXPECT_EQ(rig.session.missBudget(), 5);
    rig.sim.device.faults().silent = true;
    // Five silent polls use up the whole budget of 5, half of what the card reader in the test
    // above is given.
    for (int i = 0; i < 5; ++i) rig.session.pollTick();
    EXPECT_FALSE(rig.state.linkUp);
}

TEST(Session, NewCardsArrivingThroughThePoll) {
    app::setLanguage(app::Language::English);
    SessionRig rig(fastSpec(52));
    rig.restart();
    sim::presentCard(rig.sim.device, 6011168, 1);
    for (int i = 0; i < 3; ++i) rig.session.pollTick();  // held on the reader
    ASSERT_EQ(rig.events.newCards.size(), 1u);
    EXPECT_EQ(rig.events.newCards[0], (cards::TInputRow{6011168, 1}));
    EXPECT_EQ(rig.events.count("New card read"), 1);

    sim::removeCard(rig.sim.device);
    // This poll must see the empty reader. Without it the card would seem never to have left, and
    // the message about a card already listed would not come.
    rig.session.pollTick();
    sim::presentCard(rig.sim.device, 6011168, 1);
    rig.session.pollTick();
    EXPECT_EQ(rig.events.count("The card is already in the new card list"), 1);
    // The repeated card adds no row; the row it already has, index 0, is selected instead.
    EXPECT_EQ(rig.events.selectedNewCard, 0u);

    // In the legacy dotted form the device sends the digits 012.30000 as hex digits.
    rig.session.setPollOptions({.legacyChecked = true});
    // Read as hex digits, 0x1230000 is 01230000, split into 012 and 30000. The row expected below
    // therefore holds 12 * 65536 + 30000 = 816432, not the plain value of the hex number.
    sim::presentCard(rig.sim.device, 0x1230000, 0);
    rig.session.pollTick();
    ASSERT_EQ(rig.events.newCards.size(), 2u);
    EXPECT_EQ(rig.events.newCards[1], (cards::TInputRow{12 * 65536 + 30000, 2}));

    // Deleting both rows also makes the session forget the card on the reader, which is why the
    // next poll lists it again without its being lifted.
    rig.session.deleteNewCards({0, 1});
    rig.session.pollTick();  // the same card, still lying there, is new again
    EXPECT_EQ(rig.events.newCards.size(), 1u);
}

TEST(Session, CardLyingOnTheReaderIsTakenAtTheFirstPoll) {
    SessionRig rig(fastSpec(72));
    sim::presentCard(rig.sim.device, 77, 2);
    rig.restart();
    rig.session.pollTick();
    ASSERT_EQ(rig.events.newCards.size(), 1u);
    // The second field is not passed on as it stands: the card is presented with 2 and listed with
    // 0.
    EXPECT_EQ(rig.events.newCards[0], (cards::TInputRow{77, 0}));
}

TEST(Session, FuelControllerShowsItsClockAndCounter) {
    SessionRig rig(fastSpec(64));
    rig.restart();
    sim::setPulseCounter(rig.sim.device, 2500);
    // The factor is counts per litre: 2500 / 100 gives the text 25.000. The three hours are added
    // to the device's UTC clock for display.
    rig.session.setPollOptions({.conversionFactor = 100.0f, .timeZoneHours = 3});
    // Set the device clock to 2026-01-02 03:04:00 UTC; it runs on from there.
    const std::uint32_t t = 1767323040;
    // Lowest byte first: 1767323040 is 0x695735A0, so the bytes sent are A0 35 57 69.
    const link::Bytes clock{static_cast<std::uint8_t>(t), static_cast<std::uint8_t>(t >> 8),
                            static_cast<std::uint8_t>(t >> 16), static_cast<std::uint8_t>(t >> 24)};
    ASSERT_TRUE(rig.session.link().writeRegisters(0x0020, clock, link::writeTimeout(4)).ok());
    rig.session.pollTick();
    ASSERT_FALSE(rig.events.fuel.empty());
    const auto& s = rig.events.fuel.back();
    EXPECT_EQ(s.counter, 2500);
    EXPECT_EQ(s.litresText, "25.000");
    ASSERT_TRUE(s.clockText);
    // The first 18 characters end just after the minutes. The seconds are left out because the
    // clock runs on between the write and the poll.
    EXPECT_EQ(s.clockText->substr(0, 18), "02.01.2026  06:04:");
}

}  // namespace
}  // namespace zr::session
