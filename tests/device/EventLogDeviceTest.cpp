// The event log against the simulated fuel controllers: the download into the text file,
// a device that goes silent midway, answers that fail the check, and the erase with
// protection.
#include <gtest/gtest.h>

#include "core/link/DeviceType.h"
#include "core/platform/AtomicFile.h"
#include "core/platform/LineSettings.h"
#include "core/eventlog/EventLogDownload.h"
#include "core/eventlog/EventLogErase.h"
#include "sim/DeviceRegisters.h"
#include "sim/EventLog.h"
#include "support/CaptureLog.h"
#include "support/Fixtures.h"
#include "support/LanguageScope.h"
#include "support/SimRig.h"
#include "support/TempDir.h"

namespace zr::eventlog {
namespace {

using app::Language;
using test::CaptureLog;
using test::SimRig;

constexpr int kSpeed19200 = 1;

class CountingProgress final : public cards::TransferProgress {
  public:
    void start(int maximum) override { this->maximum = maximum; }
    void step(int position) override { last = position; }
    void end() override { ++ended; }
    int maximum = 0;
    int last = -1;
    int ended = 0;
};

sim::DeviceSetup fuelController(const std::string& version = "DOZE-1.31") {
    sim::DeviceSetup setup = test::setupFor(53);
    setup.version = version;
    return setup;
}

void keepNames(SimRig& rig, bool on) {
    rig.device.withMemory([on](sim::RegisterMemory& m) { m.setWord(sim::kRegSurnameMode, on); });
}

ReadLogInput inputFor(const SimRig& rig, bool names) {
    ReadLogInput in;
    in.typeCode = rig.device.typeCode();
    in.firmwareVersion = link::parseFirmwareVersion(rig.device.setup().version);
    in.surnameMode = names;
    in.speedIndex = kSpeed19200;
    return in;
}

std::string fileBytes(const std::string& path) {
    std::string bytes;
    platform::readWholeFile(path, bytes);
    return bytes;
}

// The first `lines` record lines of a fixture between its header and closing separator.
std::string firstLinesOf(const std::string& fixture, int lines) {
    std::size_t at = 0;
    for (int i = 0; i < 2 + lines; ++i) at = fixture.find("\r\n", at) + 2;
    const std::size_t separator = fixture.rfind("\r\n", fixture.size() - 3) + 2;
    return fixture.substr(0, at) + fixture.substr(separator);
}

TEST(EventLogDevice, DownloadGivesTheFileWrittenByHand) {
    const struct {
        const char* version;
        bool names;
        Language language;
        const char* fixture;
    } cases[] = {
        {"DOZE-1.31", true, Language::Russian, "LogList-names-ru.txt"},
        {"DOZE-1.31", true, Language::English, "LogList-names-en.txt"},
        {"DOZE-1.20", false, Language::English, "LogList-short-en.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        test::LanguageScope language(c.language);
        SimRig rig(fuelController(c.version));
        keepNames(rig, c.names);
        test::TempDir dir;
        CaptureLog log;
        CountingProgress progress;
        const SaveLogResult r =
            saveEventLog(rig.link, log, progress, inputFor(rig, c.names), dir.file("LogList.txt"));
        EXPECT_EQ(r.outcome, SaveLogOutcome::Saved);
        const std::string expected = test::fixture(c.fixture);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(fileBytes(dir.file("LogList.txt")), expected);
        // 19 valid records, of which codes 2 and 3 print no line.
        EXPECT_EQ(r.read.entries.size(), 19u);
        EXPECT_EQ(r.lines, 17u);
        EXPECT_EQ(progress.maximum, 1024);
        EXPECT_EQ(progress.last, 1023);
        EXPECT_EQ(progress.ended, 1);
        const auto lines = log.lines();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[1].colour, app::kLogInfo);
        if (c.language == Language::English) {
            EXPECT_EQ(lines[0].text, "Writing file LogList.txt. Please wait...");
            EXPECT_EQ(lines[1].text, "File LogList.txt saved");
        } else {
            EXPECT_EQ(lines[0].text, "Идет запись файла LogList.txt. Ждите...");
            EXPECT_EQ(lines[1].text, "Файл LogList.txt сохранен");
        }
    }
}

TEST(EventLogDevice, AnEmptyLogGivesTheHeaderAndTwoSeparators) {
    test::LanguageScope english(Language::English);
    SimRig rig(fuelController("DOZE-1.20"));
    rig.device.eventLog()->clear();
    test::TempDir dir;
    CaptureLog log;
    cards::TransferProgress progress;
    const auto r = saveEventLog(rig.link, log, progress, inputFor(rig, false), dir.file("L.txt"));
    EXPECT_EQ(r.outcome, SaveLogOutcome::Saved);
    const std::string separator = std::string(126, '=') + "\r\n";
    EXPECT_EQ(fileBytes(dir.file("L.txt")),
              "Entry      Date    Time,GMT    Latitude    Longitude Address Packet No  Fueller ID"
              "          Driver ID     T,sec  Fuel,L      Status\r\n" +
                  separator + separator);
}

TEST(EventLogDevice, ASilentDeviceLeavesTheLinesReadAndNoSuccess) {
    test::LanguageScope english(Language::English);
    SimRig rig(fuelController());
    keepNames(rig, true);
    // Record 10 (entry 11) gets no answer: entries 1..10 hold seven lines.
    rig.device.faults().eventLogSilentFrom = 10;
    test::TempDir dir;
    CaptureLog log;
    CountingProgress progress;
    const auto r =
        saveEventLog(rig.link, log, progress, inputFor(rig, true), dir.file("LogList.txt"));
    EXPECT_EQ(r.outcome, SaveLogOutcome::Incomplete);
    EXPECT_FALSE(r.read.complete);
    EXPECT_EQ(r.read.recordsAsked, 11u);
    EXPECT_EQ(r.lines, 7u);
    EXPECT_EQ(fileBytes(dir.file("LogList.txt")),
              firstLinesOf(test::fixture("LogList-names-en.txt"), 7));
    EXPECT_EQ(progress.ended, 1);
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].text, "Transfer error");
    EXPECT_EQ(lines[1].colour, app::kLogError);
    EXPECT_EQ(lines[2].text, "File LogList.txt is incomplete: it holds 7 records");
    EXPECT_EQ(lines[2].colour, app::kLogError);
    EXPECT_EQ(log.count("File LogList.txt saved"), 0);
}

TEST(EventLogDevice, AnswersThatFailTheCheckLoseTheirRecordSilently) {
    test::LanguageScope english(Language::English);
    SimRig rig(fuelController("DOZE-1.20"));
    rig.device.faults().exceptionNext = 2;  // record 0, the power-on event, refused
    test::TempDir dir;
    CaptureLog log;
    cards::TransferProgress progress;
    const auto r = saveEventLog(rig.link, log, progress, inputFor(rig, false), dir.file("L.txt"));
    EXPECT_EQ(r.outcome, SaveLogOutcome::Saved);
    EXPECT_EQ(r.lines, 16u);
    EXPECT_EQ(r.read.entries.front().entry, 2);
    for (const auto& line : log.lines()) EXPECT_NE(line.colour, app::kLogError) << line.text;
}

// A frame spoilt on the line is not the record's fault: it is asked for again, and the
// file that says it holds the whole log does.
TEST(EventLogDevice, ASpoiltAnswerIsAskedForAgain) {
    test::LanguageScope english(Language::English);
    SimRig rig(fuelController("DOZE-1.20"));
    rig.device.faults().corruptNextCrc = true;  // record 0, the power-on event
    test::TempDir dir;
    CaptureLog log;
    cards::TransferProgress progress;
    const auto r = saveEventLog(rig.link, log, progress, inputFor(rig, false), dir.file("L.txt"));
    EXPECT_EQ(r.outcome, SaveLogOutcome::Saved);
    EXPECT_EQ(r.lines, 17u);
    EXPECT_EQ(r.read.entries.front().entry, 1);
    EXPECT_EQ(r.read.recordsAsked, 1024u);
}

TEST(EventLogDevice, AFileThatCannotBeMadeIsSaidBeforeAnythingIsRead) {
    test::LanguageScope english(Language::English);
    SimRig rig(fuelController());
    test::TempDir dir;
    CaptureLog log;
    cards::TransferProgress progress;
    const auto r = saveEventLog(rig.link, log, progress, inputFor(rig, false),
                                dir.file("no such folder/LogList.txt"));
    EXPECT_EQ(r.outcome, SaveLogOutcome::NotWritten);
    EXPECT_EQ(rig.device.answerCount(), 0);
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].colour, app::kLogError);
    EXPECT_TRUE(lines[1].text.starts_with("Cannot create file LogList.txt: ")) << lines[1].text;
}

class EventLogEraseTest : public ::testing::Test {
  protected:
    test::LanguageScope english_{Language::English};
    test::TempDir folder_;

    protection::PasswordContext password(const std::string& field) const {
        protection::PasswordContext c;
        c.protectionSupported = true;
        c.passwordField = field;
        c.currentPassword = field;
        c.passwordFolder = folder_.path();
        c.serial = 123456;
        return c;
    }
    static sim::DeviceSetup protectedController() {
        sim::DeviceSetup setup = test::setupFor(53);
        setup.protectionLevel = 1;
        setup.password = "Secret12";
        return setup;
    }
};

TEST_F(EventLogEraseTest, UnlocksErasesAndLocksAgain) {
    SimRig rig(protectedController());
    CaptureLog log;
    const auto r = eraseEventLog(rig.link, platform::Clock::system(), log, password("Secret12"));
    EXPECT_TRUE(r.erased);
    EXPECT_EQ(r.unlock.outcome, 1);
    EXPECT_EQ(log.count("Log cleared"), 1);
    // The device kept the erase itself as its only record.
    const auto entries = rig.device.eventLog()->entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].record.eventCode, 5);
    // Locked again: a plain erase is refused.
    EXPECT_FALSE(rig.link.writeOne(kRegEventLog, 1, std::chrono::milliseconds(200)).ok());
}

TEST_F(EventLogEraseTest, AWrongPasswordErasesNothing) {
    SimRig rig(protectedController());
    CaptureLog log;
    const auto r = eraseEventLog(rig.link, platform::Clock::system(), log, password("Wrong123"));
    EXPECT_FALSE(r.attempted);
    EXPECT_EQ(log.count("Invalid password"), 1);
    EXPECT_EQ(log.count("Error clearing the log"), 0);
    EXPECT_EQ(rig.device.eventLog()->entries().size(), 19u);
}

TEST_F(EventLogEraseTest, ARefusedEraseIsAnError) {
    SimRig rig(test::setupFor(64));
    rig.device.faults().exceptionNext = 4;
    CaptureLog log;
    protection::PasswordContext none;
    const auto r = eraseEventLog(rig.link, platform::Clock::system(), log, none);
    EXPECT_TRUE(r.attempted);
    EXPECT_FALSE(r.erased);
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "Error clearing the log");
    EXPECT_EQ(lines[0].colour, app::kLogError);
}

}  // namespace
}  // namespace zr::eventlog
