// Every long operation against a simulated device on a bad line: one answer in a hundred
// lost or spoilt, the device going silent halfway, the port vanishing halfway (the USB
// adapter pulled out). Whatever happens, an operation that says it succeeded did, one
// that failed says why, and no file is left half-written.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "core/app/Language.h"
#include "core/cards/CardListHeader.h"
#include "core/cards/CardTransfer.h"
#include "core/firmware/Flashing.h"
#include "core/link/Identification.h"
#include "core/platform/AtomicFile.h"
#include "core/scripts/ScriptFile.h"
#include "core/scripts/ScriptRunner.h"
#include "core/eventlog/EventLogDownload.h"
#include "core/session/DeviceSession.h"
#include "sim/CardMemory.h"
#include "sim/TagBehaviour.h"
#include "support/CaptureLog.h"
#include "support/FixedWallClock.h"
#include "support/LanguageScope.h"
#include "support/NoSleepClock.h"
#include "support/RunProgram.h"
#include "support/SimRig.h"
#include "support/TempDir.h"

namespace zr::test {
namespace {

namespace fs = std::filesystem;

// What one run of an operation told, and what the device or file holds afterwards.
struct Outcome {
    bool claimed = false;  // the operation said it succeeded
    bool right = false;    // the device or the file holds what a success means
    std::string message;   // what the user was told of a failure
};

std::string lastError(const CaptureLog& log) {
    std::string text;
    for (const auto& l : log.lines())
        if (l.colour == 1) text = l.text;
    return text;
}

// Names of everything in a folder: a failed write must leave no temporary file behind.
std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class Operation {
  public:
    virtual ~Operation() = default;
    virtual sim::DeviceSetup setup() const = 0;
    // The line the rig holds: the device of setup() first (the one the faults strike).
    virtual std::vector<sim::DeviceSetup> line() const { return {setup()}; }
    // False when the operation opens the port itself (a session, zrctl).
    virtual bool portOpenedByRig() const { return true; }
    // Once, on a clean line, before the faults.
    virtual void prepare(SimRig&) {}
    virtual Outcome run(SimRig& rig, int round) = 0;
    // The address search's probe fails quietly: the search just goes on.
    virtual bool failureIsSaid() const { return true; }
};

struct NoProgress final : cards::TransferProgress {};

cards::CardList cardsFor(int round) {
    cards::CardList list;
    for (int i = 0; i < 90; ++i) {
        cards::TInfoRow r;
        r.number =
            100000u + static_cast<std::uint64_t>(round) * 1000 + static_cast<std::uint64_t>(i) * 7;
        r.status = i % 2;
        r.limit = i * 10;
        r.name = "Водитель " + std::to_string(i);
        list.push_back(r);
    }
    return list;
}

class CardWrite final : public Operation {
  public:
    explicit CardWrite(bool surnames) : surnames_(surnames) {}
    sim::DeviceSetup setup() const override { return setupFor(surnames_ ? 64 : 52); }
    Outcome run(SimRig& rig, int round) override {
        // The device's list is marked erased first: a write that claims success over a
        // header it never wrote cannot pass for a good one.
        rig.device.withMemory([](sim::RegisterMemory& m) {
            m.setBytes(cards::kCurrentList.header, std::vector<std::uint8_t>(8, 0xFF));
        });
        cards::CardList list = cardsFor(round);
        const auto images = cards::prepareCardImages(list, surnames_);
        CaptureLog log;
        NoProgress progress;
        const auto r =
            cards::writeCardList(rig.link, clock_, log, progress, {true, surnames_, images});
        const std::size_t bytes = surnames_ ? 32 : 12;
        std::vector<std::uint8_t> wanted;
        for (const auto& image : images)
            wanted.insert(wanted.end(), image.begin(),
                          image.begin() + static_cast<std::ptrdiff_t>(bytes));
        const auto header = cards::decodeCardListHeader(rig.device.withMemory(
            [](sim::RegisterMemory& m) { return m.bytes(cards::kCurrentList.header, 4); }));
        const bool right =
            header && header->count == images.size() &&
            header->checksum == cards::cardListChecksum(images, bytes) &&
            rig.device.cardMemory()->records(false, 0, images.size(), bytes) == wanted;
        return {r.written, right, lastError(log)};
    }

  private:
    bool surnames_;
    FixedWallClock clock_{std::chrono::system_clock::from_time_t(1700000000)};
};

class CardRead final : public Operation {
  public:
    explicit CardRead(bool surnames) : surnames_(surnames) {}
    sim::DeviceSetup setup() const override { return setupFor(surnames_ ? 64 : 52); }
    void prepare(SimRig& rig) override {
        cards::CardList list = cardsFor(0);
        const auto images = cards::prepareCardImages(list, surnames_);
        CaptureLog log;
        NoProgress progress;
        ASSERT_TRUE(cards::writeCardList(rig.link, clock_, log, progress, {true, surnames_, images})
                        .written);
        const auto back =
            cards::readCardList(rig.link, clock_, log, progress, {true, false, false});
        ASSERT_EQ(back.numberRead, list.size());
        expected_ = back.cards;
    }
    Outcome run(SimRig& rig, int) override {
        CaptureLog log;
        NoProgress progress;
        const auto r = cards::readCardList(rig.link, clock_, log, progress, {true, false, false});
        const bool claimed = r.headerRead && r.checksumMatched && r.numberRead == expected_.size();
        // A block that arrived spoilt is told by the checksums that differ.
        std::string said = lastError(log);
        for (const auto& l : log.lines())
            if (said.empty() && l.text.rfind("Checksums do not match", 0) == 0) said = l.text;
        return {claimed, r.cards == expected_, said};
    }

  private:
    bool surnames_;
    FixedWallClock clock_{std::chrono::system_clock::from_time_t(1700000000)};
    cards::CardList expected_;
};

class Flash final : public Operation {
  public:
    sim::DeviceSetup setup() const override {
        auto s = setupFor(53);
        s.version = "DOZE-1.28";
        s.line.baud = 115200;
        return s;
    }
    Outcome run(SimRig& rig, int round) override {
        const std::string version = round % 2 ? "DOZE-01.31" : "DOZE-01.30";
        firmware::SelectedImage image{version, std::nullopt, link::Bytes(3 * 504 + 17, 0x5A)};
        link::LinkState state;
        state.deviceConnected = true;
        CaptureLog log;
        struct : firmware::FlashProgress {
            void start(int) override {}
            void step(int) override {}
            void end() override {}
        } progress;
        const auto r = firmware::flashImage(rig.link, clock_, log, progress, state, &image);
        const auto held = link::versionTextFromBytes(rig.device.withMemory(
            [](sim::RegisterMemory& m) { return m.bytes(link::kRegVersion, 5); }));
        return {r.updated(), held == version && r.newVersion == version, lastError(log)};
    }

  private:
    NoSleepClock clock_;
};

// The session's events, kept for the test: lines and the tags reported written.
class Events final : public session::SessionEvents {
  public:
    void write(const std::string& text, int colour) override {
        if (colour == 1) lastError = text;
    }
    void tagWritten(std::uint32_t serial) override { written.push_back(serial); }
    std::string lastError;
    std::vector<std::uint32_t> written;
};

// A session on the simulator's port, as the window's device thread has it.
struct Session {
    Session(SimRig& rig, int speedIndex) : session(state, clock, events) {
        EXPECT_EQ(session.openPort(rig.endpoint->path()), platform::OpenError::None);
        session.applyLineSettings(speedIndex, 0);
        session.setAddress(rig.device.address());
    }
    link::LinkState state;
    NoSleepClock clock;
    Events events;
    session::DeviceSession session;
};

// The search for a controller stuck in its loader: a probe finds it at its own address
// or finds nothing, never a wrong one.
class LoaderSearch final : public Operation {
  public:
    sim::DeviceSetup setup() const override {
        auto s = setupFor(53);
        s.inLoader = true;
        s.address = 0x37;
        s.line = {115200, platform::FrameFormat::N1};
        return s;
    }
    bool portOpenedByRig() const override { return false; }
    bool failureIsSaid() const override { return false; }
    void prepare(SimRig& rig) override { session_ = std::make_unique<Session>(rig, 4); }
    Outcome run(SimRig&, int) override {
        // The search sends its probe again and again until something answers; three
        // probes keep a busy machine's late simulator from failing the clean run.
        std::optional<link::SearchAnswer> found;
        for (int i = 0; i < 3 && !found; ++i) found = session_->session.loaderSearchProbe();
        return {found.has_value(), found && found->address == 0x37 && found->typeCode == 53, {}};
    }

  private:
    std::unique_ptr<Session> session_;
};

class LogDownload final : public Operation {
  public:
    sim::DeviceSetup setup() const override {
        auto s = setupFor(53);
        s.version = "DOZE-1.31";
        return s;
    }
    void prepare(SimRig& rig) override {
        const auto file = dir_.file("reference.txt");
        CaptureLog log;
        NoProgress progress;
        ASSERT_EQ(eventlog::saveEventLog(rig.link, log, progress, input(rig), file).outcome,
                  eventlog::SaveLogOutcome::Saved);
        ASSERT_TRUE(platform::readWholeFile(file, reference_));
        fs::remove(file);
    }
    Outcome run(SimRig& rig, int) override {
        const auto file = dir_.file(eventlog::kEventLogFileName);
        fs::remove(file);
        CaptureLog log;
        NoProgress progress;
        const auto r = eventlog::saveEventLog(rig.link, log, progress, input(rig), file);
        std::string bytes;
        const bool there = platform::readWholeFile(file, bytes);
        // Nothing but the log's own file, whatever the outcome.
        const auto names = filesIn(dir_.path());
        EXPECT_TRUE(names.empty() ||
                    names == std::vector<std::string>{eventlog::kEventLogFileName});
        return {r.outcome == eventlog::SaveLogOutcome::Saved, there && bytes == reference_,
                lastError(log)};
    }

  private:
    static eventlog::ReadLogInput input(SimRig& rig) {
        eventlog::ReadLogInput in;
        in.typeCode = rig.device.typeCode();
        in.firmwareVersion = 131;
        in.speedIndex = 1;  // 19200
        in.versionRead = true;
        return in;
    }
    TempDir dir_;
    std::string reference_;
};

class ScriptRun final : public Operation {
  public:
    sim::DeviceSetup setup() const override { return setupFor(53); }
    Outcome run(SimRig& rig, int round) override {
        std::string text;
        char line[80];
        unsigned last = 0;
        for (unsigned k = 0; k < 20; ++k) {
            last = static_cast<unsigned>(round) * 1000 + k;
            std::snprintf(line, sizeof line,
                          "MODBUSOUT=f0,7FBC,4,1000,%08X;\r\nMODBUSIN=f0,7FBC,4,%08X;\r\n", last,
                          last);
            text += line;
        }
        const auto script = scripts::parseScript(text);
        EXPECT_TRUE(script.ok());
        struct : scripts::ScriptRunObserver {
        } observer;
        const auto r = scripts::runScript(rig.link, clock_, script.commands, observer);
        const auto held =
            rig.device.withMemory([](sim::RegisterMemory& m) { return m.bytes(0x7FBC, 2); });
        const std::vector<std::uint8_t> wanted{
            static_cast<std::uint8_t>(last >> 24), static_cast<std::uint8_t>(last >> 16),
            static_cast<std::uint8_t>(last >> 8), static_cast<std::uint8_t>(last)};
        return {r.ok(), r.done == script.commands.size() && held == wanted,
                r.failure ? r.failure->message : std::string{}};
    }

  private:
    NoSleepClock clock_;
};

// zrctl export --port: the device's configuration and card list read into a script file.
class Export final : public Operation {
  public:
    sim::DeviceSetup setup() const override { return setupFor(64); }
    bool portOpenedByRig() const override { return false; }
    void prepare(SimRig& rig) override {
        cards::CardList list = cardsFor(0);
        const auto images = cards::prepareCardImages(list, true);
        std::vector<std::uint8_t> records;
        for (const auto& image : images) records.insert(records.end(), image.begin(), image.end());
        rig.device.cardMemory()->setRecords(false, 0, records, 32);
        rig.device.withMemory([&](sim::RegisterMemory& m) {
            m.setWord(0x002C, 1);
            cards::CardListHeader header;
            header.time = cards::headerTimeOf(platform::Clock::system().wallNow());
            header.count = static_cast<std::uint16_t>(images.size());
            header.checksum = cards::cardListChecksum(images, 32);
            const auto bytes = cards::encodeCardListHeader(header);
            m.setBytes(cards::kCurrentList.header,
                       std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
        });
        const auto first = zrctl(rig);
        ASSERT_EQ(first.exitCode, 0) << first.err;
        ASSERT_NE(first.out.find("cards=90"), std::string::npos) << first.out;
        reference_ = first.out;
        ASSERT_TRUE(platform::readWholeFile(out(), referenceFile_));
    }
    Outcome run(SimRig& rig, int) override {
        fs::remove(out());
        const auto r = zrctl(rig);
        std::string bytes;
        const bool there = platform::readWholeFile(out(), bytes);
        if (r.exitCode != 0) {
            EXPECT_FALSE(there) << "a failed export leaves no file";
        }
        const auto names = filesIn(dir_.path());
        EXPECT_TRUE(names.empty() || names == std::vector<std::string>{"export.txt"});
        // The card list header in the file carries the time of the export: the same
        // length, the same lines otherwise.
        return {r.exitCode == 0,
                there && r.out == reference_ && bytes.size() == referenceFile_.size(), r.err};
    }

  private:
    std::string out() const { return dir_.file("export.txt"); }
    ProgramResult zrctl(SimRig& rig) const {
        return runProgram(ZR_ZRCTL_PATH, {"--lang", "en", "--port", rig.endpoint->path(), "--addr",
                                          "F0", "export", "--out", out()});
    }
    TempDir dir_;
    std::string reference_;
    std::string referenceFile_;
};

// A blank tag laid on the magnetic-tag reader in production: the session writes the
// serial part into it and hands the tag on for its reports.
class TagWrite final : public Operation {
  public:
    sim::DeviceSetup setup() const override {
        auto s = setupFor(71);
        s.line.baud = 115200;
        return s;
    }
    bool portOpenedByRig() const override { return false; }
    void prepare(SimRig& rig) override {
        session_ = std::make_unique<Session>(rig, 4);
        session_->session.identify(1);
    }
    Outcome run(SimRig& rig, int round) override {
        auto& s = session_->session;
        const auto serialPart = static_cast<std::uint16_t>(100 + round);
        s.setTagWriting({.autoWrite = true, .increment = false, .serialPart = serialPart});
        sim::removeTag(rig.device);
        s.pollTick();
        session_->events.written.clear();
        session_->events.lastError.clear();
        sim::presentTag(rig.device);
        // The first poll that sees the blank tag writes it; a poll whose answer the line
        // lost sees nothing, and the next one tries.
        for (int poll = 0; poll < 8 && session_->events.written.empty(); ++poll) s.pollTick();
        s.pollTick();
        const bool reported = !session_->events.written.empty();
        const bool carries = sim::tagOnReader(rig.device) == 79ull * 65536 + serialPart;
        return {reported, carries, session_->events.lastError};
    }

  private:
    std::unique_ptr<Session> session_;
};

// The line scan on a line of two devices, the struck one and a clean one: every device it
// reports is there at the address, settings and identity reported. A device whose answer
// the line spoilt is asked again and found; one whose answers were lost may be absent.
class Scan final : public Operation {
  public:
    sim::DeviceSetup setup() const override {
        auto s = setupFor(63);
        s.serial = 4711;
        s.line = {115200, platform::FrameFormat::N1};
        return s;
    }
    std::vector<sim::DeviceSetup> line() const override {
        auto other = setupFor(53);
        other.address = 0xD0;
        other.serial = 4712;
        other.line = {115200, platform::FrameFormat::O1};
        return {setup(), other};
    }
    bool portOpenedByRig() const override { return false; }
    bool failureIsSaid() const override { return false; }
    void prepare(SimRig& rig) override { session_ = std::make_unique<Session>(rig, 4); }
    Outcome run(SimRig&, int) override {
        session::ScanPlan plan;
        plan.addresses = {0xF0, 0xF1, 0xD0};
        plan.speeds = {115200};
        plan.formats = {platform::FrameFormat::N1, platform::FrameFormat::O1};
        session::ScanObserver quiet;
        const auto r = session_->session.scanLine(plan, quiet);
        const std::vector<sim::DeviceSetup> all = line();
        bool claimed = false;
        bool right = true;
        for (const auto& d : r.devices) {
            const auto it = std::find_if(all.begin(), all.end(), [&](const sim::DeviceSetup& s) {
                return s.address == d.address && s.line == d.line;
            });
            if (it == all.end() || d.typeCode != it->typeCode || (d.serial && *d.serial != it->serial) ||
                (d.version && *d.version != it->version)) {
                right = false;
                continue;
            }
            claimed = claimed || d.address == setup().address;
        }
        return {claimed, right, {}};
    }

  private:
    std::unique_ptr<Session> session_;
};

enum class Fault { LoseOnePercent, SpoilOnePercent, SilentHalfway, PortVanishesHalfway };

const char* const kOperations[] = {"CardWrite",   "CardWriteWithSurnames",
                                   "CardRead",    "CardReadWithSurnames",
                                   "Flash",       "LoaderSearch",
                                   "LogDownload", "ScriptRun",
                                   "Export",      "TagWrite",
                                   "Scan"};

std::unique_ptr<Operation> makeOperation(int index) {
    switch (index) {
        case 0:
            return std::make_unique<CardWrite>(false);
        case 1:
            return std::make_unique<CardWrite>(true);
        case 2:
            return std::make_unique<CardRead>(false);
        case 3:
            return std::make_unique<CardRead>(true);
        case 4:
            return std::make_unique<Flash>();
        case 5:
            return std::make_unique<LoaderSearch>();
        case 6:
            return std::make_unique<LogDownload>();
        case 7:
            return std::make_unique<ScriptRun>();
        case 8:
            return std::make_unique<Export>();
        case 9:
            return std::make_unique<TagWrite>();
        default:
            return std::make_unique<Scan>();
    }
}

class FaultLongOperationTest : public ::testing::TestWithParam<std::tuple<int, Fault>> {
  protected:
    LanguageScope english{app::Language::English};
};

TEST_P(FaultLongOperationTest, NeverClaimsWhatDidNotHappenAndSaysWhyItFailed) {
    const auto [index, fault] = GetParam();
    auto check = [](const Outcome& o, const Operation& op, const char* what) {
        if (o.claimed) {
            EXPECT_TRUE(o.right) << what << ": reported as done but not done";
        } else if (op.failureIsSaid()) {
            EXPECT_FALSE(o.message.empty()) << what << ": failed without a word";
        }
    };

    // On a clean line first: the operation succeeds, and its number of answers tells
    // where halfway is.
    int answers = 0;
    {
        auto op = makeOperation(index);
        SimRig rig(op->line(), {.openPort = op->portOpenedByRig()});
        op->prepare(rig);
        ASSERT_FALSE(HasFatalFailure());
        const int before = rig.device.answerCount();
        const Outcome clean = op->run(rig, 0);
        ASSERT_TRUE(clean.claimed && clean.right) << clean.message;
        answers = rig.device.answerCount() - before;
        ASSERT_GT(answers, 0);
    }

    auto op = makeOperation(index);
    SimRig rig(op->line(), {.openPort = op->portOpenedByRig()});
    op->prepare(rig);
    ASSERT_FALSE(HasFatalFailure());
    auto& faults = rig.device.faults();
    switch (fault) {
        case Fault::LoseOnePercent:
        case Fault::SpoilOnePercent: {
            (fault == Fault::LoseOnePercent ? faults.loseRatePermille
                                            : faults.corruptRatePermille) = 10;
            faults.rateSeed = 20261216u + static_cast<std::uint32_t>(index);
            // Round after round until the line has struck a few times.
            int failed = 0;
            int round = 1;
            for (; round <= 400 && faults.rateFaultsMade < 3; ++round) {
                const Outcome o = op->run(rig, round);
                check(o, *op, "noisy line");
                failed += !o.claimed;
            }
            EXPECT_GE(faults.rateFaultsMade.load(), 1) << "the line never struck";
            RecordProperty("rounds", round - 1);
            RecordProperty("failed", failed);
            break;
        }
        case Fault::SilentHalfway: {
            faults.dropAfter = answers / 2;
            const Outcome o = op->run(rig, 1);
            EXPECT_FALSE(o.claimed && !o.right);
            check(o, *op, "silent halfway");
            break;
        }
        case Fault::PortVanishesHalfway: {
            faults.hangUpAfter = answers / 2;
            const Outcome o = op->run(rig, 1);
            EXPECT_TRUE(rig.endpoint->hungUp()) << "the operation ended before the port went";
            check(o, *op, "port gone");
            EXPECT_FALSE(o.claimed && !o.right);
            break;
        }
    }
}

// A tag reader seen by one poll with a blank tag on it, writing tags numbered from
// `serialPart` on.
class FaultTagWrite : public ::testing::Test {
  protected:
    void layTag(bool autoWrite, std::uint16_t serialPart) {
        s.session.identify(1);
        s.session.setTagWriting(
            {.autoWrite = autoWrite, .increment = true, .serialPart = serialPart});
        sim::presentTag(rig.device);
        s.session.pollTick();
    }

    TagWrite op;
    SimRig rig{op.setup(), {.openPort = false}};
    Session s{rig, 4};
};

// The reader's answer to a tag write is not awaited, but a write that never left the
// program wrote nothing: the tag is neither reported as programmed nor counted.
TEST_F(FaultTagWrite, AWriteThatNeverLeftIsNotReported) {
    LanguageScope english{app::Language::English};
    layTag(false, 41);
    rig.endpoint.reset();  // the adapter pulled out with the tag on the reader
    s.session.writeTag();
    EXPECT_TRUE(s.events.written.empty());
    EXPECT_EQ(s.events.lastError, "The tag was not written: send error");
}

// The reader's answer to the write is lost: the tag counts once the next poll shows it
// carrying its new identifier, not before.
TEST_F(FaultTagWrite, AWriteWithoutAnAnswerCountsOnceThePollShowsIt) {
    layTag(false, 41);
    rig.device.faults().loseNextAnswer = true;
    s.session.writeTag();
    EXPECT_TRUE(s.events.written.empty());
    s.session.pollTick();
    EXPECT_EQ(s.events.written, std::vector<std::uint32_t>{7900041});
    EXPECT_TRUE(s.events.lastError.empty()) << s.events.lastError;
}

// The poll that would have seen the reader empty is lost, and a blank tag lies where the
// written one was: it is a new tag all the same, and it is written.
TEST_F(FaultTagWrite, ATagSwappedWhileAPollWasLostIsWrittenAllTheSame) {
    layTag(true, 7);
    s.session.pollTick();
    EXPECT_EQ(s.events.written, std::vector<std::uint32_t>{7900007});
    sim::removeTag(rig.device);
    rig.device.faults().loseNextAnswer = true;
    s.session.pollTick();  // lost: the empty reader is never seen
    sim::presentTag(rig.device);
    s.session.pollTick();
    s.session.pollTick();
    EXPECT_EQ(s.events.written, (std::vector<std::uint32_t>{7900007, 7900008}));
    EXPECT_EQ(sim::tagOnReader(rig.device), 79ull * 65536 + 8);
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<int, Fault>>& info) {
    static const char* const faults[] = {"LoseOnePercent", "SpoilOnePercent", "SilentHalfway",
                                         "PortVanishesHalfway"};
    return std::string(kOperations[std::get<0>(info.param)]) + "_" +
           faults[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(
    EveryLongOperation, FaultLongOperationTest,
    ::testing::Combine(::testing::Range(0, 11),
                       ::testing::Values(Fault::LoseOnePercent, Fault::SpoilOnePercent,
                                         Fault::SilentHalfway, Fault::PortVanishesHalfway)),
    caseName);

}  // namespace
}  // namespace zr::test
