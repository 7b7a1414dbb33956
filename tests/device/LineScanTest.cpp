// The line scan against simulated RS-485 lines of several devices: every device found
// exactly once with what identifies it, none invented, two devices at one address
// reported, a device slower than the margin found by the thorough scan.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/app/Language.h"
#include "core/session/DeviceSession.h"
#include "core/session/LineScan.h"
#include "support/LanguageScope.h"
#include "support/NoSleepClock.h"
#include "support/RecordingEvents.h"
#include "support/SimRig.h"

namespace zr::session {
namespace {

using namespace std::chrono_literals;
using platform::FrameFormat;

sim::DeviceSetup device(std::uint8_t type, std::uint8_t address, int baud, FrameFormat format,
                        std::uint32_t serial, int latencyMs = 0) {
    auto s = test::setupFor(type);
    s.address = address;
    s.line = {baud, format};
    s.serial = serial;
    s.latencyMs = latencyMs;
    return s;
}

// "F0 9600 8O1 63 77 ZOVA-2.18": what a test expects of a found device.
std::string describe(const FoundDevice& d) {
    char text[96];
    std::snprintf(text, sizeof text, "%02X %d %s %d %s %s", d.address, d.line.baud,
                  platform::frameFormatName(d.line.format).c_str(), d.typeCode,
                  d.serial ? std::to_string(*d.serial).c_str() : "-",
                  d.version ? d.version->c_str() : "-");
    return text;
}

std::string describe(const ScanWarning& w) {
    char text[64];
    std::snprintf(text, sizeof text, "%s %02X %d %s",
                  w.kind == ScanWarning::Kind::SpoiltAnswers ? "spoilt" : "late", w.address,
                  w.line.baud, platform::frameFormatName(w.line.format).c_str());
    return text;
}

// Keeps what the scan told as it went, and may act halfway.
struct Watcher final : ScanObserver {
    std::vector<std::string> finds;
    std::vector<std::string> warnings;
    std::vector<platform::LineSettings> lines;
    int lastDone = -1;
    int total = 0;
    std::function<void(std::uint8_t address, int done)> onProbe;

    void lineChanged(const platform::LineSettings& line) override { lines.push_back(line); }
    void probing(std::uint8_t address, int done, int all) override {
        lastDone = done;
        total = all;
        if (onProbe) onProbe(address, done);
    }
    void found(const FoundDevice& d) override { finds.push_back(describe(d)); }
    void warned(const ScanWarning& w) override { warnings.push_back(describe(w)); }
};

ScanPlan plan(std::vector<std::uint8_t> addresses, std::vector<int> speeds,
              std::vector<FrameFormat> formats) {
    ScanPlan p;
    p.addresses = std::move(addresses);
    p.speeds = std::move(speeds);
    p.formats = std::move(formats);
    return p;
}

// The scan as the device thread runs it, on the line's pty.
struct ScanRig {
    explicit ScanRig(const std::vector<sim::DeviceSetup>& line)
        : sim(line, {.openPort = false}), session(state, clock, events) {
        EXPECT_EQ(session.openPort(sim.endpoint->path()), platform::OpenError::None);
        session.applyLineSettings(3, 1);  // 57600, 8-N-2: what the scan must put back
        session.setAddress(0x42);
        state.linkIdle = true;
    }
    ScanResult scan(const ScanPlan& p) { return session.scanLine(p, watcher); }

    test::SimRig sim;
    test::NoSleepClock clock;
    link::LinkState state;
    test::RecordingEvents events;
    DeviceSession session;
    Watcher watcher;
};

struct LineCase {
    const char* name;
    std::vector<sim::DeviceSetup> line;
    ScanPlan plan;
    std::vector<std::string> found;
    std::vector<std::string> warnings;
    // Something to do halfway through: the index of a device whose cable is pulled.
    int pulledHalfway = -1;
};

const std::vector<std::uint8_t> kAddresses{0xF0, 0xF1, 0xF2, 0xD0, 0xD1};

std::vector<LineCase> lineCases() {
    const sim::DeviceSetup nobody = device(52, 0x01, 38400, FrameFormat::N2, 1);
    return {
        {"DevicesAtTheirOwnSpeedsAndFormats",
         {device(63, 0xF0, 9600, FrameFormat::O1, 77),
          device(53, 0xD0, 19200, FrameFormat::N1, 654321),
          device(52, 0xF2, 19200, FrameFormat::N2, 1234),
          device(72, 0xD1, 115200, FrameFormat::E1, 8499999)},
         plan(kAddresses, {19200, 115200, 9600},
              {FrameFormat::N1, FrameFormat::E1, FrameFormat::N2, FrameFormat::O1}),
         // In the order tried. The controller also answers at 8-E-1 (a pty cannot tell
         // even parity from none) and is listed once; the 8-E-1 reader is found at 8-N-1.
         {"D0 19200 8N1 53 654321 DOZE-1.31", "F2 19200 8N2 52 1234 VAZA-2.17",
          "D1 115200 8N1 72 8499999 VIVO-2.18", "F0 9600 8O1 63 77 ZOVA-2.18"},
         {}},
        {"TwoDevicesAtOneAddress",
         {device(52, 0xF1, 19200, FrameFormat::N1, 11),
          device(63, 0xF1, 19200, FrameFormat::N1, 22),
          device(53, 0xD0, 19200, FrameFormat::N1, 33)},
         plan(kAddresses, {19200}, {FrameFormat::N1, FrameFormat::O1}),
         {"D0 19200 8N1 53 33 DOZE-1.31"},
         {"spoilt F1 19200 8N1"}},
        {"SameDevicesAtOneAddressWithDifferentSpeeds",
         {device(52, 0xF0, 19200, FrameFormat::N1, 11),
          device(52, 0xF0, 9600, FrameFormat::N1, 22)},
         plan(kAddresses, {19200, 9600}, {FrameFormat::N1}),
         {"F0 19200 8N1 52 11 VAZA-2.17", "F0 9600 8N1 52 22 VAZA-2.17"},
         {}},
        {"ASlowDeviceIsToldOfNotFound",
         {device(63, 0xF0, 115200, FrameFormat::N1, 5, 60),
          device(52, 0xD1, 115200, FrameFormat::N1, 6)},
         plan(kAddresses, {115200}, {FrameFormat::N1}),
         {"D1 115200 8N1 52 6 VAZA-2.17"},
         {"late F0 115200 8N1"}},
        {"EmptyLine",
         {nobody},
         plan(kAddresses, {19200, 9600}, {FrameFormat::N1, FrameFormat::O1}),
         {},
         {}},
        {"CablePulledHalfway",
         {device(52, 0xF0, 19200, FrameFormat::N1, 1), device(53, 0xD0, 9600, FrameFormat::N1, 2)},
         plan(kAddresses, {19200, 9600}, {FrameFormat::N1}),
         {"F0 19200 8N1 52 1 VAZA-2.17"},
         {},
         1},
    };
}

class LineScanTest : public ::testing::TestWithParam<LineCase> {
  protected:
    test::LanguageScope english{app::Language::English};
};

TEST_P(LineScanTest, FindsEveryDeviceOnceAndInventsNone) {
    const LineCase& c = GetParam();
    ScanRig rig(c.line);
    if (c.pulledHalfway >= 0) {
        sim::VirtualDevice* pulled = rig.sim.devices()[static_cast<std::size_t>(c.pulledHalfway)];
        rig.watcher.onProbe = [&, pulled](std::uint8_t, int done) {
            if (done == c.plan.probeCount() / 2) pulled->faults().silent = true;
        };
    }
    const ScanResult r = rig.scan(c.plan);

    std::vector<std::string> found;
    for (const auto& d : r.devices) found.push_back(describe(d));
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(rig.watcher.finds, c.found) << "each find told as it came";
    std::vector<std::string> warnings;
    for (const auto& w : r.warnings) warnings.push_back(describe(w));
    EXPECT_EQ(warnings, c.warnings);
    EXPECT_EQ(rig.watcher.warnings, c.warnings);

    EXPECT_EQ(r.probed, c.plan.probeCount());
    EXPECT_EQ(rig.watcher.lastDone, c.plan.probeCount() - 1);
    EXPECT_FALSE(r.stopped);
    EXPECT_FALSE(r.portLost);
    // The port row's settings are back, and the link may be polled again.
    EXPECT_EQ(rig.session.address(), 0x42);
    EXPECT_EQ(rig.session.port().settings(), (platform::LineSettings{57600, FrameFormat::N2}));
    EXPECT_TRUE(rig.state.linkIdle);
    EXPECT_EQ(rig.events.count("Scanning the line. Please wait..."), 1);
    if (c.found.empty())
        EXPECT_EQ(rig.events.count("The scan found no device"), 1);
    else
        EXPECT_EQ(
            rig.events.count("Scan finished; devices found - " + std::to_string(c.found.size())),
            1);
}

INSTANTIATE_TEST_SUITE_P(Lines, LineScanTest, ::testing::ValuesIn(lineCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Only the scan with the device's own timing finds a device slower than the margin,
// and it finds it where it is.
TEST(LineScan, TheThoroughScanFindsADeviceSlowerThanTheMargin) {
    test::LanguageScope english{app::Language::English};
    ScanRig rig({device(63, 0xF0, 115200, FrameFormat::N1, 5, 60),
                 device(52, 0xD1, 115200, FrameFormat::N1, 6)});
    ScanPlan p = plan(kAddresses, {115200}, {FrameFormat::N1});
    p.thorough = true;
    const ScanResult r = rig.scan(p);
    ASSERT_EQ(r.devices.size(), 2u);
    EXPECT_EQ(describe(r.devices[0]), "F0 115200 8N1 63 5 ZOVA-2.18");
    EXPECT_EQ(describe(r.devices[1]), "D1 115200 8N1 52 6 VAZA-2.17");
    EXPECT_TRUE(r.warnings.empty());
}

// The first byte of an answer names its device: an answer that comes after its time-out
// but before the next request goes out counts for the address it answered, and one that
// comes at the end of a setting's addresses is waited for before the setting changes.
TEST(LineScan, ALateAnswerCountsForTheAddressItNames) {
    test::LanguageScope english{app::Language::English};
    ScanRig rig({device(63, 0xF0, 115200, FrameFormat::N1, 5, 40),
                 device(52, 0xD1, 115200, FrameFormat::N1, 6, 40)});
    // Before F1 is asked, F0's answer has come.
    rig.watcher.onProbe = [](std::uint8_t address, int) {
        if (address == 0xF1) std::this_thread::sleep_for(60ms);
    };
    const ScanResult r = rig.scan(plan(kAddresses, {115200}, {FrameFormat::N1}));
    std::vector<std::string> found;
    for (const auto& d : r.devices) found.push_back(describe(d));
    EXPECT_EQ(found, (std::vector<std::string>{"F0 115200 8N1 63 5 ZOVA-2.18",
                                               "D1 115200 8N1 52 6 VAZA-2.17"}));
    EXPECT_TRUE(r.warnings.empty());
}

// A spoilt answer is asked again before anything is said of it: a device whose one answer
// the line spoilt is found, and one spoilt answer followed by silence is only noise.
TEST(LineScan, ASpoiltAnswerIsAskedAgainBeforeItCounts) {
    test::LanguageScope english{app::Language::English};
    for (const bool silentAfter : {false, true}) {
        ScanRig rig({device(52, 0xF1, 19200, FrameFormat::N1, 7)});
        rig.sim.device.faults().corruptNextCrc = true;
        if (silentAfter) rig.sim.device.faults().dropAfter = 1;
        const ScanResult r = rig.scan(plan(kAddresses, {19200}, {FrameFormat::N1}));
        EXPECT_TRUE(r.warnings.empty()) << describe(r.warnings.front());
        ASSERT_EQ(r.devices.size(), silentAfter ? 0u : 1u);
        if (!silentAfter) EXPECT_EQ(describe(r.devices[0]), "F1 19200 8N1 52 7 VAZA-2.17");
    }
}

// A stop from another thread ends the scan at its next exchange; the settings are back.
TEST(LineScan, StopsAtTheNextExchange) {
    test::LanguageScope english{app::Language::English};
    ScanRig rig({device(52, 0xF0, 19200, FrameFormat::N1, 1)});
    rig.watcher.onProbe = [&](std::uint8_t address, int) {
        if (address == 0xD0) std::thread([&] { rig.session.stopScan(); }).join();
    };
    const ScanResult r = rig.scan(plan(kAddresses, {19200, 9600}, {FrameFormat::N1}));
    EXPECT_TRUE(r.stopped);
    EXPECT_LE(r.probed, 4);
    EXPECT_EQ(r.devices.size(), 1u);
    EXPECT_EQ(rig.events.count("Scan stopped; devices found - 1"), 1);
    EXPECT_EQ(rig.session.port().settings(), (platform::LineSettings{57600, FrameFormat::N2}));
}

// The adapter pulled out mid-scan: the scan ends and says so, and what it found stands.
TEST(LineScan, EndsWhenThePortGoes) {
    test::LanguageScope english{app::Language::English};
    ScanRig rig({device(52, 0xF0, 19200, FrameFormat::N1, 1)});
    rig.watcher.onProbe = [&](std::uint8_t address, int) {
        if (address == 0xD0) rig.sim.endpoint.reset();
    };
    const ScanResult r = rig.scan(plan(kAddresses, {19200, 9600}, {FrameFormat::N1}));
    EXPECT_TRUE(r.portLost);
    EXPECT_LT(r.probed, 10);
    EXPECT_EQ(r.devices.size(), 1u);
    EXPECT_EQ(rig.events.count("Scan ended: the port is gone"), 1);
}

// A port whose line settings are fixed (a raw network port) takes only its own: the scan
// passes over the rest, and finds nothing at settings the port never had.
TEST(LineScan, SettingsThePortWillNotTakeArePassedOver) {
    test::SimRig rig({device(52, 0xF0, 19200, FrameFormat::N1, 1), device(53, 0xF1, 9600, FrameFormat::N1, 2)});
    test::NoSleepClock clock;
    LineScan scan(rig.link, clock, [&](const platform::LineSettings& line) {
        if (line.baud != 19200) return LineScan::LineChange::NotTaken;
        return rig.port.apply(line) ? LineScan::LineChange::Taken : LineScan::LineChange::NotTaken;
    });
    struct : ScanObserver {
        std::vector<platform::LineSettings> passed;
        void passedOver(const platform::LineSettings& line) override { passed.push_back(line); }
    } observer;
    const ScanResult r = scan.run(plan(kAddresses, {19200, 9600}, {FrameFormat::N1}), observer);
    ASSERT_EQ(r.devices.size(), 1u);
    EXPECT_EQ(describe(r.devices[0]), "F0 19200 8N1 52 1 VAZA-2.17");
    EXPECT_EQ(observer.passed, (std::vector<platform::LineSettings>{{9600, FrameFormat::N1}}));
    EXPECT_EQ(r.probed, 10);
    EXPECT_FALSE(r.portLost);
}

// The warning's text names the address, speed and format.
TEST(LineScan, WarningsNameWhereTheySawIt) {
    test::LanguageScope english{app::Language::English};
    const ScanWarning spoilt{ScanWarning::Kind::SpoiltAnswers, 0xF0, {9600, FrameFormat::N1}};
    EXPECT_EQ(spoilt.text(),
              "answers spoilt at F0, 9600 bit/s, 8-N-1: two devices may share this address");
    test::LanguageScope russian{app::Language::Russian};
    EXPECT_EQ(spoilt.text(),
              "ответы искажены: F0, 9600 бит/с, 8-N-1: возможно, у двух приборов один адрес");
}

}  // namespace
}  // namespace zr::session
