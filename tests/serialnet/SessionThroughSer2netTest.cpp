// The device session and zrctl behind ser2net: the search sets every line through the
// server, a server that goes away and comes back, and a slow link between the program
// and the server.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "Ser2netRig.h"
#include "core/app/Language.h"
#include "core/session/DeviceSession.h"
#include "support/DelayProxy.h"
#include "support/LanguageScope.h"
#include "support/NoSleepClock.h"
#include "support/RecordingEvents.h"
#include "support/TempDir.h"

namespace zr::test {
namespace {

using namespace std::chrono_literals;

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

struct SessionRig {
    explicit SessionRig(const std::string& address, platform::Clock& clock)
        : session(state, clock, events) {
        error = session.openPort(address);
    }
    link::LinkState state;
    RecordingEvents events;
    session::DeviceSession session;
    platform::OpenError error = platform::OpenError::Other;
};

// Each line the search tries goes to the server and is confirmed before the addresses are
// tried; the device answers only at its own speed, the last of the order. (ser2net clears
// only the parity-enable flag when parity goes off, and a pty has no parity-enable flag
// to show: after an odd-parity line, the simulator sees 8-N-1 as 8-O-1. So the device is
// found at 9600 bit/s, at the first format that the simulator takes for its own.)
TEST(SessionThroughSer2net, TheSearchFindsA9600OddParityDeviceThroughTheServer) {
    ZR_NEED_SER2NET();
    LanguageScope english(app::Language::English);
    auto setup = setupFor(63);
    setup.line = {9600, platform::FrameFormat::O1};
    setup.address = 0xF9;
    Ser2netRig rig(setup);
    ASSERT_TRUE(rig.server.running()) << rig.server.output();
    // The search as the window runs it, pauses included.
    SessionRig s(rig.server.rfc2217Address(), platform::Clock::system());
    ASSERT_EQ(s.error, platform::OpenError::None);
    s.state.linkIdle = true;
    // One try of the device's 100 ms at each address: ser2net is a process of its own on a
    // busy machine.
    EXPECT_TRUE(s.session.search(1, {100ms, 1}));
    EXPECT_EQ(s.events.count("Found address = F9, speed-9600"), 1);
    EXPECT_EQ(s.session.speedIndex(), 0);
    EXPECT_EQ(s.session.port().settings().baud, 9600);
    // Sixteen lines at the four other speeds came first, each confirmed by the server.
    ASSERT_GE(s.events.searchLines.size(), 17u);
    EXPECT_EQ(s.events.searchLines[15], (std::pair<int, int>{2, 2}));  // 38400 8-O-1
    EXPECT_TRUE(sim::PtyEndpoint::sameLine(rig.sim.endpoint->observedLine(), setup.line));
}

// The server goes away: the device is lost as when its cable is pulled, and found again
// by the polls alone once the server is back.
TEST(SessionThroughSer2net, AServerThatComesBackBringsTheDeviceBack) {
    ZR_NEED_SER2NET();
    LanguageScope english(app::Language::English);
    Ser2netRig rig(setupFor(52));
    ASSERT_TRUE(rig.server.running()) << rig.server.output();
    NoSleepClock clock;
    SessionRig s(rig.server.rfc2217Address(), clock);
    ASSERT_EQ(s.error, platform::OpenError::None);
    s.session.identify(5);
    ASSERT_TRUE(s.state.deviceConnected);

    rig.server.kill();
    const auto lostBy = std::chrono::steady_clock::now() + 20s;
    while (s.state.deviceConnected && std::chrono::steady_clock::now() < lostBy) {
        s.session.pollTick();
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_FALSE(s.state.deviceConnected);
    EXPECT_EQ(
        s.events.count("Connection to " + rig.server.rfc2217Address() + " lost, reconnecting..."),
        1);
    EXPECT_EQ(s.events.count("Device not responding"), 1);

    ASSERT_TRUE(rig.server.start()) << rig.server.output();
    const auto backBy = std::chrono::steady_clock::now() + 20s;
    while (!s.state.deviceConnected && std::chrono::steady_clock::now() < backBy) {
        s.session.pollTick();
        std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(s.state.deviceConnected);
    EXPECT_EQ(s.events.count("Connection to " + rig.server.rfc2217Address() + " restored"), 1);
    EXPECT_EQ(s.events.count("Device found again"), 1);
}

// A fuel controller's text list of `count` cards (name, status, category, type, limit,
// mode, number); the numbers are digits only, so they read in either default format.
std::string writeCardList(const TempDir& dir, int count) {
    const std::string path = dir.file("cards.txt");
    std::ofstream out(path);
    for (int i = 0; i < count; ++i) out << "n" << i << ";0;0;0;0;0;" << (100000 + i * 3) << "\n";
    return path;
}

// 40 ms each way between the program and the server: identification, the configuration
// and a list of 1000 cards all go through (bench/NetworkPortBench times them).
TEST(SessionThroughSer2net, ASlowLinkServesTheLongOperations) {
    ZR_NEED_SER2NET();
    auto setup = setupFor(53);
    setup.line = {115200, platform::FrameFormat::N1};
    Ser2netRig rig(setup);
    ASSERT_TRUE(rig.server.running()) << rig.server.output();
    DelayProxy slow(rig.server.rfc2217Port(), 40ms);
    const std::string address = slow.address("rfc2217");
    const auto id = rig.zrctl(address, {"identify"}, rig.deviceLine());
    ASSERT_EQ(id.exitCode, 0) << id.err;
    const auto config = rig.zrctl(address, {"config", "read"}, rig.deviceLine());
    ASSERT_EQ(config.exitCode, 0) << config.err;
    TempDir dir;
    const auto cards =
        rig.zrctl(address, {"cards", "write", writeCardList(dir, 1000)}, rig.deviceLine());
    ASSERT_EQ(cards.exitCode, 0) << cards.err;
    EXPECT_TRUE(has(cards.err, "Cards written - 1000")) << cards.err;
}

// 150 ms each way: the type register's 200 ms time-out alone would never see an answer;
// with the round trip measured and added, both kinds of port identify the device.
TEST(SessionThroughSer2net, TimeOutsGrowByTheRoundTrip) {
    ZR_NEED_SER2NET();
    auto setup = setupFor(52);
    for (const char* scheme : {"rfc2217", "tcp"}) {
        SCOPED_TRACE(scheme);
        // A server of its own each: ser2net lets one connection at a time reach the line.
        Ser2netRig rig(setup, {.rawLine = setup.line});
        ASSERT_TRUE(rig.server.running()) << rig.server.output();
        const bool raw = std::string(scheme) == "tcp";
        DelayProxy slow(raw ? rig.server.rawPort() : rig.server.rfc2217Port(), 150ms);
        const auto r = rig.zrctl(slow.address(scheme), {"identify"}, rig.deviceLine());
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_TRUE(has(r.out, "type=52\n")) << r.out;
    }
}

}  // namespace
}  // namespace zr::test
