// Every file the program keeps, written onto a disk that fills up a few bytes into the
// write: the previous file stays as it was, nothing half-written is left beside it, and
// the failure is told with its reason.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <functional>
#include <map>

#include "core/app/Language.h"
#include "core/cards/CardListFile.h"
#include "core/config/PageToConfig.h"
#include "core/firmware/UpdateStore.h"
#include "core/fleet/Backup.h"
#include "core/net/HelpFile.h"
#include "core/net/PendingReports.h"
#include "core/platform/AtomicFile.h"
#include "core/platform/IniFile.h"
#include "core/scripts/ScriptExport.h"
#include "core/eventlog/EventLogCsv.h"
#include "core/eventlog/EventLogDownload.h"
#include "core/protection/PasswordFiles.h"
#include "support/CaptureLog.h"
#include "support/LanguageScope.h"
#include "support/SampleCards.h"
#include "support/ScopedEnv.h"
#include "support/SimRig.h"
#include "support/TempDir.h"
#include "support/TestHttpServer.h"

namespace zr::test {
namespace {

namespace fs = std::filesystem;

// Both tests look for this as a substring, so a writer may put a file name or other words around
// it. The password record is the one writer held to a different text.
constexpr const char* kNoSpace = "No space left on device";

// The disk takes this many more bytes, then no more, until the end of the scope.
struct FullDisk {
    // The limit is not tied to a folder, so the scope should hold only the write under test.
    // Laying down the previous file or a reference backup inside it would draw on the same few
    // bytes.
    explicit FullDisk(std::uint64_t bytes) { platform::limitDiskSpaceForTests(bytes); }
    // Lifting the limit in the destructor means an early return from a failed ASSERT cannot carry
    // a full disk into the next case.
    ~FullDisk() { platform::limitDiskSpaceForTests(std::nullopt); }
};

// Comparing two of these maps catches changed bytes, a lost file and a leftover temporary file at
// once. The keys are relative to `dir`, so a folder and its copy under another name compare equal.
// Empty folders are not seen.
std::map<std::string, std::string> folderContents(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file()) continue;
        std::string bytes;
        platform::readWholeFile(e.path(), bytes);
        files[fs::relative(e.path(), dir).string()] = bytes;
    }
    return files;
}

// The parent folders are made first because some writers keep their file one level down, such as
// 123456/123456pass.txt. A failed ASSERT leaves only this function, not the test that called it.
void put(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    ASSERT_TRUE(platform::writeFileAtomically(file, bytes));
}

// Lets a writer that reports through the log be checked like one that fills an error string. The
// line break after each entry keeps a search from matching across two lines.
std::string allLines(const CaptureLog& log) {
    std::string text;
    for (const auto& l : log.lines()) text += l.text + "\n";
    return text;
}

struct NoProgress : cards::TransferProgress {};

// A whole backup of the device at the link's address into `root`.
fleet::BackupResult backUp(SimRig& rig, const fs::path& root, CaptureLog& log) {
    auto& clock = platform::Clock::system();
    const auto device = fleet::identifyDevice(rig.link, clock, log, 1);
    EXPECT_TRUE(device);
    // ASSERT cannot be used in a function that returns a value, so the EXPECT above records the
    // failure and this return keeps the empty `device` from being dereferenced.
    if (!device) return {};
    NoProgress progress;
    fleet::BackupInput in;
    in.root = root;
    in.program = "zrctl";
    return fleet::backUpDevice(rig.link, clock, log, progress, *device, in);
}

// `file` must be the very path that `write` produces: the old content is laid there beforehand and
// the new content is read back from there.
struct Writer {
    const char* name;
    fs::path file;  // relative to the folder: the file that is replaced
    // Writes the new content; false when the write says it failed, with what it told.
    std::function<bool(const fs::path& folder, std::string& told)> write;
};

TEST(FaultDiskFull, EveryWriterKeepsThePreviousFileAndSaysTheDiskIsFull) {
    LanguageScope english(app::Language::English);
    // Keeps the help file's request to the local test server from going through a proxy set on the
    // machine that runs the tests.
    ScopedEnv noProxy("no_proxy", "127.0.0.1");
    TestHttpServer docs;
    docs.answer(net::kHelpServerPath, 200, std::string(20000, 'm'));
    SimRig fuel(setupFor(53));

    // Each `write` is called twice on the same folder, first with the disk full and then with
    // room, so it must build its input afresh. Some entries hold `docs` or `fuel` by reference,
    // which is why both are declared before the list.
    const std::vector<Writer> writers = {
        {"card list", "cards.csv",
         [](const fs::path& folder, std::string& told) {
             const auto bytes = cards::writeCardListFile({}, sampleFuelCards());
             return platform::writeFileAtomically(folder / "cards.csv", bytes, &told);
         }},
        {"script", "ModbusCommandsDOZE.txt",
         [](const fs::path& folder, std::string& told) {
             scripts::ScriptExportInput in;
             in.typeCode = 53;
             in.block = config::buildFuelConfig({}, {}, false);
             in.cards = sampleFuelCards();
             const auto script = scripts::exportScript(in);
             EXPECT_TRUE(script);
             return platform::writeFileAtomically(folder / script->fileName, script->bytes, &told);
         }},
        {"settings", "CR.ini",
         [](const fs::path& folder, std::string& told) {
             // The file loaded here holds the plain text laid down as the previous settings, not
             // key and value pairs, and the save has to cope with that.
             auto ini = platform::IniFile::load(folder / "CR.ini");
             ini.set("COMMON", "Language", "English");
             ini.set("COMUNICATION", "BaudIndex", "4");
             return ini.save(folder / "CR.ini", &told);
         }},
        {"password record", "123456/123456pass.txt",
         [](const fs::path& folder, std::string& told) {
             CaptureLog log;
             const auto r = protection::savePasswordFiles(folder.string(), 123456, "NewPass1",
                                                        std::chrono::system_clock::now(), log);
             // This call has no error string to fill, so its log stands in for one.
             told = allLines(log);
             return r == protection::PasswordRecord::Recorded;
         }},
        {"firmware store", "DOZE-01.30.eraw",
         [](const fs::path& folder, std::string& told) {
             const std::vector<std::uint8_t> image(3000, 0x5A);
             // The version is passed without an extension; the store's file for it is
             // DOZE-01.30.eraw, as named in this entry.
             return firmware::UpdateStore(folder).write("DOZE-01.30", 1700000000, image, &told);
         }},
        {"event log", eventlog::kEventLogFileName,
         [&fuel](const fs::path& folder, std::string& told) {
             CaptureLog log;
             struct : cards::TransferProgress {
             } progress;
             eventlog::ReadLogInput in;
             in.typeCode = 53;
             in.firmwareVersion = 131;  // the simulator's DOZE-1.31: 64-byte records
             in.speedIndex = 1;
             in.versionRead = true;
             const auto r = eventlog::saveEventLog(fuel.link, log, progress, in,
                                                   folder / eventlog::kEventLogFileName);
             told = allLines(log);
             return r.outcome == eventlog::SaveLogOutcome::Saved;
         }},
        {"event log table", eventlog::kEventLogTableFileName,
         [](const fs::path& folder, std::string& told) {
             eventlog::EventLogRecord record;
             record.time = 1700000000;
             const std::vector<eventlog::EventLogEntry> entries = {{1, record}};
             return platform::writeFileAtomically(folder / eventlog::kEventLogTableFileName,
                                                  eventlog::writeEventLogCsv(entries, {}), &told);
         }},
        {"pending reports", net::kPendingReportsFileName,
         [](const fs::path& folder, std::string& told) {
             return net::savePendingReports(folder / net::kPendingReportsFileName,
                                            {{7900001, 1, "Цех 2"}}, &told);
         }},
        {"help file", net::kHelpFileName,
         [&docs](const fs::path& folder, std::string& told) {
             CaptureLog log;
             const auto r = net::updateHelpFile(folder, docs.address(), log, {});
             told = allLines(log);
             return r == net::HelpUpdate::Replaced;
         }},
        {"backup", "53-00123456/manifest.json",
         [&fuel](const fs::path& folder, std::string& told) {
             CaptureLog log;
             // A backup writes several files, the opening manifest first. With five bytes of room
             // that first write already fails, so the manifest laid down before must survive.
             const auto r = backUp(fuel, folder, log);
             told = allLines(log);
             return r.complete;
         }},
    };

    for (const auto& w : writers) {
        SCOPED_TRACE(w.name);
        TempDir dir;
        const fs::path folder = dir.path();
        put(folder / w.file, std::string("the previous ") + w.name);
        // Taken after the previous file is in place and before the limit, so it holds exactly what
        // the failed write must leave.
        const auto before = folderContents(folder);
        std::string told;
        {
            // Five bytes let a write begin but not finish, since each new content is longer than
            // that.
            FullDisk full(5);
            EXPECT_FALSE(w.write(folder, told));
        }
        EXPECT_EQ(folderContents(folder), before);
        // The password record's failure is told in the form its users know.
        EXPECT_NE(told.find(w.file == "123456/123456pass.txt" ? "error--1" : kNoSpace),
                  std::string::npos)
            << told;

        // With room again, the same writer replaces the file.
        told.clear();
        // Runs in the folder the failed attempt used, so it also shows that nothing left from that
        // attempt blocks the next one.
        EXPECT_TRUE(w.write(folder, told)) << told;
        std::string now;
        ASSERT_TRUE(platform::readWholeFile(folder / w.file, now));
        // Only a difference from the old content is checked, not what the new content is. `at`
        // throws if the writer's path was not in the snapshot.
        EXPECT_NE(now, before.at(w.file.string()));
    }
}

// A disk that fills up at each file of a backup in turn: the backup never looks whole,
// the reason is told, nothing of it is taken for a restore, and the earlier whole backup
// of the device is kept beside it.
TEST(FaultDiskFull, ABackupCutShortAtAnyFileNeverLooksComplete) {
    // The log lines searched for below are English text.
    LanguageScope english(app::Language::English);
    SimRig fuel(setupFor(53));
    TempDir whole;
    CaptureLog wholeLog;
    const fleet::BackupResult first = backUp(fuel, whole.path(), wholeLog);
    ASSERT_TRUE(first.complete) << allLines(wholeLog);
    // The manifest written first, before any file: as long as the one written then.
    std::string text, error;
    ASSERT_TRUE(platform::readWholeFile(first.folder / fleet::kManifestFileName, text));
    // The fields reset below are the ones that differ between the opening manifest and the final
    // one. Its length has to be right, because every later limit is counted from it.
    fleet::BackupManifest opening = *fleet::readManifest(text, error);
    opening.files.clear();
    opening.missing.clear();
    opening.complete = false;
    opening.surnameMode.reset();
    // Running total of the bytes written before the file whose turn it is. If the opening manifest
    // took 300 bytes and the first file 100, the limits would be 305, then 405, each ending five
    // bytes into the next file.
    std::uint64_t before = fleet::writeManifest(opening).size();

    std::vector<fleet::BackupFileEntry> files = first.files;
    // The count is fixed so that a file added to the backup stops the test here until the list is
    // looked at again.
    ASSERT_EQ(files.size(), 6u);                          // config ... LogList.csv
    // Its size can be 0 because no later round adds to the total after it.
    files.push_back({fleet::kManifestFileName, "", 0});  // the last write of all
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        TempDir dir;
        CaptureLog log;
        // A whole backup made without a limit, so that the one cut short finds an earlier one to
        // set aside.
        ASSERT_TRUE(backUp(fuel, dir.path(), log).complete);
        const fs::path aside = fs::path(dir.path()) / "53-00123456.previous";
        EXPECT_FALSE(fs::exists(aside));
        const auto good = folderContents(fs::path(dir.path()) / "53-00123456");
        fleet::BackupResult r;
        {
            FullDisk full(before + 5);
            r = backUp(fuel, dir.path(), log);
        }
        // Uses the size from the first backup, which holds because every round backs up the same
        // simulated device.
        before += file.bytes;
        EXPECT_FALSE(r.complete);
        EXPECT_NE(allLines(log).find(kNoSpace), std::string::npos) << allLines(log);
        // Even when the final manifest is the write that fails, the opening one is still there to
        // be read, and it says the backup is not complete.
        ASSERT_TRUE(platform::readWholeFile(r.folder / fleet::kManifestFileName, text));
        const auto manifest = fleet::readManifest(text, error);
        ASSERT_TRUE(manifest) << error;
        EXPECT_FALSE(manifest->complete);
        const auto loaded = fleet::loadBackup(r.folder, error);
        ASSERT_TRUE(loaded) << error;
        // The cut-short backup still loads, so it is this reason for refusal that keeps it from
        // being restored.
        EXPECT_TRUE(fleet::restoreBlocker(*loaded).has_value());
        // The earlier backup must match byte for byte under its new name, its manifest included.
        EXPECT_EQ(folderContents(aside), good);
        EXPECT_NE(allLines(log).find("The earlier whole backup is kept in " + aside.string()),
                  std::string::npos);
    }
}

}  // namespace
}  // namespace zr::test
