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
    in.versionRead = true;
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
        const std::string file = dir.file("LogList.txt");
        const SaveLogResult r = saveEventLog(rig.link, log, progress, inputFor(rig, c.names), file);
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
        // The record with a bad checksum of its own is named; the file is the whole log
        // all the same.
        if (c.language == Language::English) {
            EXPECT_EQ(lines[0].text, "Writing file " + file + ". Please wait...");
            EXPECT_EQ(lines[1].text,
                      "File " + file + " saved; records left out for a bad checksum: 1 (entry 9)");
        } else {
            EXPECT_EQ(lines[0].text, "Идет запись файла " + file + ". Ждите...");
            EXPECT_EQ(lines[1].text, "Файл " + file +
                                         " сохранен; пропущено записей с неверной контрольной "
                                         "суммой - 1 (№ 9)");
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
    const std::string file = dir.file("LogList.txt");
    const auto r = saveEventLog(rig.link, log, progress, inputFor(rig, true), file);
    EXPECT_EQ(r.outcome, SaveLogOutcome::Incomplete);
    EXPECT_FALSE(r.read.complete);
    EXPECT_EQ(r.read.recordsAsked, 11u);
    EXPECT_EQ(r.lines, 7u);
    EXPECT_EQ(fileBytes(file), firstLinesOf(test::fixture("LogList-names-en.txt"), 7));
    EXPECT_EQ(progress.ended, 1);
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].text, "Transfer error");
    EXPECT_EQ(lines[1].colour, app::kLogError);
    // Entries 1..10 hold eight records (one slot is empty, one has a bad checksum); the
    // rest was never read.
    EXPECT_EQ(lines[2].text, "File " + file +
                                 " is incomplete: 8 records read, 1014 could not be read; "
                                 "records left out for a bad checksum: 1 (entry 9)");
    EXPECT_EQ(lines[2].colour, app::kLogError);
}

// A record the device refuses, or whose every answer arrives spoilt, is missing from the
// file: the download counts it and does not pass for the whole log. The record with a bad
// checksum of its own (entry 9) is named, but reading it again could not mend it.
TEST(EventLogDevice, RecordsThatCannotBeReadMakeTheDownloadIncomplete) {
    test::LanguageScope english(Language::English);
    const struct {
        const char* what;
        std::atomic<int> sim::Faults::*fault;
        int answers;  // for the record that cannot be read
    } cases[] = {
        {"refused", &sim::Faults::refuseReadsAt, 1},
        {"spoilt three times", &sim::Faults::spoilReadsAt, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SimRig rig(fuelController("DOZE-1.20"));
        (rig.device.faults().*c.fault) = kRegEventLog + 4;  // entry 5, the first fuelling
        test::TempDir dir;
        CaptureLog log;
        cards::TransferProgress progress;
        const std::string file = dir.file("L.txt");
        const auto r = saveEventLog(rig.link, log, progress, inputFor(rig, false), file);
        EXPECT_EQ(r.outcome, SaveLogOutcome::Incomplete);
        EXPECT_EQ(r.lines, 16u);
        EXPECT_EQ(rig.device.answerCount(), 1023 + c.answers);
        // Every other line is there, as the device holds it.
        std::string expected = test::fixture("LogList-short-en.txt");
        const std::size_t entry5 = expected.find(" 0005:  ");
        ASSERT_NE(entry5, std::string::npos);
        expected.erase(entry5, expected.find("\r\n", entry5) + 2 - entry5);
        EXPECT_EQ(fileBytes(file), expected);
        const auto lines = log.lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().text, "File " + file +
                                         " is incomplete: 18 records read, 1 could not be read; "
                                         "records left out for a bad checksum: 1 (entry 9)");
        EXPECT_EQ(lines.back().colour, app::kLogError);
        EXPECT_EQ(log.count("File " + file + " saved"), 0);
    }
}

// A noisy line spoils many answers: each is asked for again, and a record spoilt three
// times is counted, never dropped in silence. Whatever is in the file is the device's own.
TEST(EventLogDevice, OnANoisyLineEveryRecordIsReadOrCounted) {
    test::LanguageScope english(Language::English);
    SimRig rig(fuelController("DOZE-1.20"));
    sim::fillEventLog(*rig.device.eventLog(), sim::EventLogFill::Full, rig.device.setup().address,
                      rig.device.setup().version);
    auto& faults = rig.device.faults();
    faults.corruptRatePermille = 400;
    faults.rateSeed = 20240305u;
    test::TempDir dir;
    CaptureLog log;
    cards::TransferProgress progress;
    const std::string file = dir.file("L.txt");
    const auto r = saveEventLog(rig.link, log, progress, inputFor(rig, false), file);
    const std::size_t read = r.read.entries.size();
    // Two answers in five spoilt: about one record in sixteen is spoilt three times.
    ASSERT_LT(read, 1000u);
    ASSERT_GT(read, 900u);
    EXPECT_EQ(r.outcome, SaveLogOutcome::Incomplete);
    const auto lines = log.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().text, "File " + file + " is incomplete: " + std::to_string(read) +
                                     " records read, " + std::to_string(1024 - read) +
                                     " could not be read");
    // The device keeps names in the bytes beyond 40, which a 40-byte record leaves out.
    const auto held = rig.device.eventLog()->entries();
    for (const auto& e : r.read.entries) {
        ASSERT_GE(e.entry, 1);
        const auto& device = held[static_cast<std::size_t>(e.entry - 1)];
        EXPECT_EQ(e.entry, device.entry);
        EXPECT_EQ(encodeEventLogRecord(e.record, kShortRecordBytes),
                  encodeEventLogRecord(device.record, kShortRecordBytes));
    }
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
    const std::string file = dir.file("no such folder/LogList.txt");
    const auto r = saveEventLog(rig.link, log, progress, inputFor(rig, false), file);
    EXPECT_EQ(r.outcome, SaveLogOutcome::NotWritten);
    EXPECT_EQ(rig.device.answerCount(), 0);
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].colour, app::kLogError);
    EXPECT_TRUE(lines[1].text.starts_with("Cannot create file " + file + ": ")) << lines[1].text;
}

// Without the firmware version the record size is not known: records of the wrong size
// would all be refused, and a file with the header alone would pass for an empty log.
// Nothing is asked, and the file of an earlier download stays as it was.
TEST(EventLogDevice, WithoutTheVersionNothingIsAskedAndTheOldFileStays) {
    test::LanguageScope english(Language::English);
    SimRig rig(fuelController());
    test::TempDir dir;
    const std::string file = dir.file("LogList.txt");
    ASSERT_TRUE(platform::writeFileAtomically(file, "the last download"));
    ReadLogInput in = inputFor(rig, false);
    in.versionRead = false;
    CaptureLog log;
    cards::TransferProgress progress;
    const auto r = saveEventLog(rig.link, log, progress, in, file);
    EXPECT_EQ(r.outcome, SaveLogOutcome::NotRead);
    EXPECT_EQ(rig.device.answerCount(), 0);
    EXPECT_EQ(fileBytes(file), "the last download");
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text,
              "The device's firmware version was not read, so the size of its log records is "
              "not known: the log was not read");
    EXPECT_EQ(lines[0].colour, app::kLogError);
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
