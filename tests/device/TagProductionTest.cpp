// The magnetic-tag reader's tags end to end: the session polls the simulated reader on a
// pty, writes identifiers into its tags, and the reports reach a web server on the
// loopback address.
#include <gtest/gtest.h>

#include <mutex>

#include "core/cards/TagIdentifier.h"
#include "core/net/ReportQueue.h"
#include "core/session/DeviceSession.h"
#include "sim/DeviceRegisters.h"
#include "sim/TagBehaviour.h"
#include "support/ScopedEnv.h"
#include "support/SimRig.h"
#include "support/TestHttpServer.h"

namespace zr::session {
namespace {

// Follows a tag from the simulated reader through the session to the web reports. A poll notices a
// tag laid down or taken away, and the session then shows it, writes a number into it if so set,
// and announces the write through its events. The events object passes each written serial to a
// report queue when one is attached. Reader memory, recorded events and received requests are
// checked separately, so a fault can be placed in one stage. The number to write steps on at
// different moments: when the tag is taken away in automatic writing, at once when writing by
// hand.
constexpr std::uint64_t kTag1 = 79u * 65536 + 1;

// What the session showed of the tag, and the reports it asked for.
class TagEvents final : public SessionEvents {
  public:
    // Locked because the report queue is given this same object for its messages, besides the
    // session that calls it from the test.
    void write(const std::string& text, int colour) override {
        std::lock_guard g(mutex);
        lines.push_back({text, colour});
    }
    void tagShown(const std::string& display, bool written) override {
        views.push_back({display, written});
    }
    void tagSerialPart(std::uint16_t next) override { serialParts.push_back(next); }
    // The serial is recorded first and reported only if a queue is attached, so tests without a
    // web server use the same class.
    void tagWritten(std::uint32_t serial) override {
        written.push_back(serial);
        if (reports) reports->reportTag(serial);
    }
    // Compares whole lines, not parts of them, and takes the same lock as write().
    int count(const std::string& text) {
        std::lock_guard g(mutex);
        int n = 0;
        for (const auto& l : lines) n += l.first == text;
        return n;
    }

    std::mutex mutex;
    std::vector<std::pair<std::string, int>> lines;
    std::vector<std::pair<std::string, bool>> views;
    std::vector<std::uint16_t> serialParts;
    std::vector<std::uint32_t> written;
    // Borrowed, not owned; null means that written tags are not reported.
    net::ReportQueue* reports = nullptr;
};

struct TagRig {
    // Connects at once, so a test starts with an identified reader but before its first poll.
    TagRig()
        : sim(setup(), {.openPort = false}), session(state, platform::Clock::system(), events) {
        session.applyLineSettings(*platform::speedIndexOf(115200), 0);
        session.setAddress(sim.device.address());
        session.linkRestart(sim.endpoint->path());
    }
    // Static because its result builds sim, the first member, before the rest of the rig exists.
    static sim::DeviceSetup setup() {
        auto s = test::setupFor(71);
        s.line.baud = 115200;
        return s;
    }
    // Reads the simulator's memory directly, not over the link. It shows what was written to the
    // register, not which tag lies there: with kTag1 on the reader and no writing it stays 0.
    std::uint16_t tagRegister() {
        return sim.device.withMemory([](sim::RegisterMemory& m) { return m.word(sim::kRegTagId); });
    }
    // A blank tag laid on the reader, or the tag taken away, and the poll that sees it.
    void present(std::uint64_t tag = sim::kBlankTag) {
        sim::presentTag(sim.device, tag);
        session.pollTick();
    }
    void takeAway() {
        sim::removeTag(sim.device);
        session.pollTick();
    }
    // Gives an empty text and false while nothing has been shown, so a check fails plainly instead
    // of reading the back of an empty vector.
    std::pair<std::string, bool> view() {
        return events.views.empty() ? std::pair<std::string, bool>{} : events.views.back();
    }

    test::SimRig sim;
    link::LinkState state;
    TagEvents events;
    DeviceSession session;
};

TEST(TagReader, ShowsTheTagAndLogsEachNewOneOnce) {
    TagRig rig;
    ASSERT_TRUE(rig.state.linkUp);
    rig.session.pollTick();
    EXPECT_EQ(rig.view(), (std::pair<std::string, bool>{"79  - - - - -", false}));
    rig.present(kTag1);
    rig.session.pollTick();
    rig.session.pollTick();
    // The upper part of the tag number is 79 and the low 16 bits are the serial part, so 79 *
    // 65536 + 1 shows as 79 00001.
    EXPECT_EQ(rig.view().first, "79 00001");
    EXPECT_EQ(rig.events.count("Считана магнитная метка <- 79 00001"), 1);
    rig.takeAway();
    EXPECT_EQ(rig.view().first, "79  - - - - -");
    rig.present(kTag1);
    // Taking the tag away makes the session forget it, so the same number counts as a new tag and
    // is logged a second time.
    EXPECT_EQ(rig.events.count("Считана магнитная метка <- 79 00001"), 2);
    // Outside production nothing is written.
    EXPECT_EQ(rig.tagRegister(), 0);
    EXPECT_TRUE(rig.events.written.empty());
}

TEST(TagReader, AutomaticWritingStepsTheSerialPartAndReportsEachTag) {
    // Keeps a proxy set in the environment from catching requests meant for the loopback address.
    test::ScopedEnv noProxy("no_proxy", "127.0.0.1");
    test::TestHttpServer db;
    db.answer("/prog.ashx", 200, "OK");
    TagRig rig;
    // Declared after the server and the rig, so it is destroyed first, while the address it sends
    // to and the events it writes to still exist.
    net::ReportQueue reports(db.address(), "Цех 2", rig.events);
    rig.events.reports = &reports;
    rig.session.setTagWriting({.autoWrite = true, .increment = true, .serialPart = 7});

    rig.present();
    EXPECT_EQ(rig.tagRegister(), 7);
    EXPECT_EQ(rig.view().second, true);
    rig.session.pollTick();
    rig.session.pollTick();
    EXPECT_EQ(rig.view(), (std::pair<std::string, bool>{"79 00007", true}));
    // The serial is decimal, unlike the tag number: 79 * 100000 + 7 = 7900007.
    EXPECT_EQ(rig.events.written, std::vector<std::uint32_t>{7900007});  // once while it stays
    rig.takeAway();
    // The step from 7 to 8 comes with the removal, not with the write, so polls while the tag
    // stays cannot use up numbers.
    EXPECT_EQ(rig.events.serialParts.back(), 8);
    EXPECT_EQ(rig.view(), (std::pair<std::string, bool>{"79  - - - - -", false}));

    rig.present();
    EXPECT_EQ(rig.tagRegister(), 8);
    rig.session.pollTick();
    EXPECT_EQ(sim::tagOnReader(rig.sim.device), 79u * 65536 + 8);
    EXPECT_EQ(rig.view().first, "79 00008");
    EXPECT_EQ(rig.events.written, (std::vector<std::uint32_t>{7900007, 7900008}));

    // The reports are sent apart from the polls, so the request list is complete only once the
    // queue is idle.
    reports.waitUntilIdle();
    std::vector<std::string> targets;
    for (const auto& r : db.requests()) targets.push_back(r.target);
    // The name is sent in Windows-1251, one byte for each Cyrillic letter, with the space as a
    // plus sign.
    const std::string who = "&EXECUTOR=%d6%e5%f5+2";
    const std::string finished = "&FWVER=&STATE=1&FLAGCHECK=00000001&FLAGRESULT=00000001";
    // Three requests per tag, and all three for the first tag before any for the second: the order
    // matters as much as the content.
    EXPECT_EQ(targets, (std::vector<std::string>{
                           "/prog.ashx?SERIAL=7900007" + who + "&BVER=&FLAGS=0&TYPE=0",
                           "/prog.ashx?SERIAL=7900007" + who + "&FWVER=&STATE=0",
                           "/prog.ashx?SERIAL=7900007" + who + finished,
                           "/prog.ashx?SERIAL=7900008" + who + "&BVER=&FLAGS=0&TYPE=0",
                           "/prog.ashx?SERIAL=7900008" + who + "&FWVER=&STATE=0",
                           "/prog.ashx?SERIAL=7900008" + who + finished,
                       }));
}

TEST(TagReader, TheSerialPartAfterATagTakenAway) {
    const struct {
        std::uint16_t start;
        bool increment;
        std::uint16_t next;
    } cases[] = {{65535, true, 1}, {7, false, 7}};
    for (const auto& c : cases) {
        TagRig rig;
        rig.session.setTagWriting(
            {.autoWrite = true, .increment = c.increment, .serialPart = c.start});
        rig.present();
        EXPECT_EQ(rig.tagRegister(), c.start);
        rig.takeAway();
        ASSERT_FALSE(rig.events.serialParts.empty());
        // The number is announced on removal even when it has not changed, as in the case of 7.
        EXPECT_EQ(rig.events.serialParts.back(), c.next);
        rig.present();
        EXPECT_EQ(rig.tagRegister(), c.next);
    }
}

TEST(TagReader, WritingByHand) {
    TagRig rig;
    rig.session.setTagWriting({.autoWrite = false, .increment = true, .serialPart = 41});
    // Lets the session see the empty reader before the write is asked for.
    rig.session.pollTick();
    rig.session.writeTag();  // no tag on the reader: nothing happens
    EXPECT_EQ(rig.tagRegister(), 0);
    EXPECT_TRUE(rig.events.written.empty());

    rig.present();
    rig.session.pollTick();
    EXPECT_TRUE(rig.events.written.empty());  // without automatic writing, only the button writes
    rig.session.writeTag();
    EXPECT_EQ(rig.tagRegister(), 41);
    EXPECT_EQ(rig.events.written, std::vector<std::uint32_t>{7900041});
    EXPECT_EQ(rig.events.serialParts.back(), 42);  // stepped at once
    EXPECT_TRUE(rig.view().second);
    rig.session.pollTick();
    EXPECT_EQ(rig.view().first, "79 00041");
    rig.takeAway();
    EXPECT_FALSE(rig.view().second);
    // Still 42: the step was made at the write, and taking the tag away must not add a second one.
    EXPECT_EQ(rig.events.serialParts.back(), 42);
}

TEST(TagReader, AnEmptyNumberFieldWritesNothingAndSaysSoOnce) {
    TagRig rig;
    // An empty optional stands for no number at all, which differs from zero. Three polls see the
    // blank tag, yet the message must come once.
    rig.session.setTagWriting({.autoWrite = true, .increment = true, .serialPart = std::nullopt});
    rig.present();
    rig.session.pollTick();
    rig.session.pollTick();
    EXPECT_EQ(rig.tagRegister(), 0);
    EXPECT_TRUE(rig.events.written.empty());
    EXPECT_EQ(rig.events.count("Не задан номер для записи в метку"), 1);
}

}  // namespace
}  // namespace zr::session
