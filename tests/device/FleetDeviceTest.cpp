// Backups, restores and provisioning of simulated devices of every type, through the core
// operations zrctl and the window use.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/app/Language.h"
#include "core/cards/CardList.h"
#include "core/config/ConfigFields.h"
#include "core/config/ConfigReader.h"
#include "core/config/UserString.h"
#include "core/fleet/Backup.h"
#include "core/fleet/BackupFiles.h"
#include "core/fleet/ContentDifferences.h"
#include "core/fleet/DeviceReading.h"
#include "core/fleet/Provisioning.h"
#include "core/platform/AtomicFile.h"
#include "core/protection/ProtectionCommands.h"
#include "support/CaptureLog.h"
#include "support/LanguageScope.h"
#include "support/NoSleepClock.h"
#include "support/SampleCards.h"
#include "support/SimRig.h"
#include "support/TempDir.h"

namespace zr::fleet {
namespace {

namespace fs = std::filesystem;
using test::CaptureLog;
using test::SimRig;

// Set on the simulated device, given to the operations and then searched for in the log, so it has
// to be text that no ordinary log line would contain.
constexpr const char* kPassword = "Hidden42";

struct Quiet : cards::TransferProgress {};

// Serves two uses: the explanation printed when a check fails, and the text searched for the
// password. Only the wording of each line is kept, not its colour.
std::string logText(const CaptureLog& log) {
    std::string text;
    for (const auto& l : log.lines()) text += l.text + "\n";
    return text;
}

// googletest builds this fixture anew for each test, but within one test the log is not cleared:
// it gathers the lines of all operations on all rigs, so one search can cover several backups.
class FleetDeviceTest : public ::testing::Test {
  protected:
    test::LanguageScope english{app::Language::English};
    test::NoSleepClock clock;
    CaptureLog log;
    Quiet progress;

    // The check is EXPECT, not ASSERT, because ASSERT returns without a value and cannot be used
    // in a function that returns one. After a failure the callers therefore go on with a default
    // IdentifiedDevice.
    IdentifiedDevice identify(SimRig& rig) {
        auto device = identifyDevice(rig.link, clock, log, 1);
        EXPECT_TRUE(device) << logText(log);
        return device.value_or(IdentifiedDevice{});
    }

    // Identifies the device again and reads it over the link, so a comparison shows what the
    // device holds now and not what an earlier write reported. A failed read is recorded, and
    // whatever was read is still returned.
    DeviceContents contentsOf(SimRig& rig) {
        const auto device = identify(rig);
        auto read = readContents(rig.link, clock, log, progress, device, {1, true});
        EXPECT_TRUE(read.ok()) << logText(log);
        return read.contents;
    }

    // Puts the fields, identifier and cards on the device as a profile would.
    void put(SimRig& rig, const std::vector<std::string>& fields, const std::string& identifier,
             cards::CardList cardList) {
        WriteSource s;
        s.assignments = fields;
        s.identifier = identifier;
        s.cards = std::move(cardList);
        const auto r = writeAndVerify(rig.link, clock, log, progress, identify(rig), s, {1, false, {}});
        // Unchanged counts as success, since the device may already hold what is asked. ASSERT
        // here returns only from put: the calling test is marked failed but carries on with its
        // next line.
        ASSERT_TRUE(r.outcome == WriteOutcome::Verified || r.outcome == WriteOutcome::Unchanged)
            << outcomeName(r.outcome) << " " << r.message << "\n"
            << logText(log);
    }
};

cards::CardList cardsFor(std::uint8_t type, int first) {
    cards::CardList list = test::sampleFuelCards();
    for (auto& card : list) {
        // Shifting the numbers gives a list of other cards: a shift of 1000 must share no number
        // with the unshifted samples, or the first test would not see three added and three
        // removed.
        card.number += static_cast<std::uint64_t>(first);
        card.limit &= 0xFFFF;
        if (blockFamilyOf(type) != BlockFamily::Fuel) card.category = card.mode = card.limit = 0;
    }
    return list;
}

// The variant must be a single digit, because it is pasted into texts: 1 gives Period_Off=11,
// Coeff_I_L=2.1 and ShiftBegin=01:30, while 10 would give 010:30. Variants 1 and 2 differ in every
// field, EnableAck included (1 and 0), so going from one to the other changes the whole set.
std::vector<std::string> fieldsFor(std::uint8_t type, int variant) {
    const std::string v = std::to_string(variant);
    if (blockFamilyOf(type) == BlockFamily::Fuel)
        return {"DevMode=" + v, "Period_Off=" + std::to_string(10 + variant), "Coeff_I_L=2." + v,
                "ShiftBegin=0" + v + ":30", "CardFormat=" + v};
    return {"ModeOK1=" + std::to_string(4 + variant), "Value_1_OK1=" + std::to_string(100 + variant),
            "CardFormat=" + v, "EnableAck=" + std::to_string(variant % 2)};
}

// Variant 1 is backed up, variant 2 overwrites it, and the restore has to bring variant 1 back.
// The comparison in the middle shows that the device really moved away from the backup, so the
// equality at the end is the restore's doing.
TEST_F(FleetDeviceTest, BackupChangeRestoreLeavesNothingToDiffForEveryType) {
    for (const std::uint8_t type : {52, 53, 63, 64, 71, 72}) {
        SCOPED_TRACE(int{type});
        SimRig rig(test::setupFor(type));
        put(rig, fieldsFor(type, 1), "Колонка 1", cardsFor(type, 0));

        test::TempDir dir;
        BackupInput in;
        in.root = dir.path();
        in.program = "test";
        const BackupResult backup =
            backUpDevice(rig.link, clock, log, progress, identify(rig), in);
        ASSERT_TRUE(backup.complete) << backup.error << logText(log);
        // The folder is named after the device and not the time, for example 52-00123456, so a
        // second backup of the same device under one root lands in the same place.
        EXPECT_EQ(backup.folder.filename().string(),
                  std::to_string(type) + "-00123456");
        std::string error;
        const auto loaded = loadBackup(backup.folder, error);
        ASSERT_TRUE(loaded) << error;
        EXPECT_TRUE(compareContents(contentsOf(rig), loaded->contents).equal());

        put(rig, fieldsFor(type, 2), "Колонка 2", cardsFor(type, 1000));
        const ContentDifferences changed = compareContents(loaded->contents, contentsOf(rig));
        EXPECT_FALSE(changed.config.empty());
        EXPECT_EQ(changed.cards.added.size(), 3u);
        EXPECT_EQ(changed.cards.removed.size(), 3u);

        const WriteReport restored = writeAndVerify(rig.link, clock, log, progress, identify(rig),
                                                    sourceOfBackup(*loaded), {1, false, {}});
        EXPECT_EQ(restored.outcome, WriteOutcome::Verified) << restored.message << logText(log);
        EXPECT_TRUE(compareContents(loaded->contents, contentsOf(rig)).equal());
    }
}

TEST_F(FleetDeviceTest, AProtectedDeviceIsBackedUpWithItsPasswordOnlyWhenAskedAndRestored) {
    sim::DeviceSetup setup = test::setupFor(53);
    setup.protectionLevel = 2;
    setup.password = kPassword;
    SimRig rig(setup);
    test::TempDir dir;
    BackupInput in;
    in.root = dir.path();
    in.password.passwordField = kPassword;
    const auto plain = backUpDevice(rig.link, clock, log, progress, identify(rig), in);
    ASSERT_TRUE(plain.complete) << logText(log);
    EXPECT_FALSE(fs::exists(plain.folder / kPasswordFileName));
    for (const auto& f : plain.files) EXPECT_NE(f.name, kPasswordFileName);

    in.withPasswords = true;
    const auto kept = backUpDevice(rig.link, clock, log, progress, identify(rig), in);
    ASSERT_TRUE(kept.complete) << logText(log);
    std::string password;
    ASSERT_TRUE(platform::readWholeFile(kept.folder / kPasswordFileName, password));
    EXPECT_EQ(password, kPassword);
    // Masking with perms::all drops the set-user-id, set-group-id and sticky bits and leaves the
    // nine rwx bits. They must be exactly 0600: the owner may read and write, and nobody else may
    // do anything.
    EXPECT_EQ(fs::status(kept.folder / kPasswordFileName).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // The log holds both backups by now, the one with the password file included, so neither may
    // have written the password into it.
    EXPECT_EQ(logText(log).find(kPassword), std::string::npos);
    // Without it asked again, the earlier backup's password does not stay behind.
    in.withPasswords = false;
    backUpDevice(rig.link, clock, log, progress, identify(rig), in);
    EXPECT_FALSE(fs::exists(kept.folder / kPasswordFileName));
    // The password file was just removed, and the restore below loads this folder, so the file is
    // made again.
    in.withPasswords = true;
    backUpDevice(rig.link, clock, log, progress, identify(rig), in);

    // Another device of the type, unprotected and otherwise set up: the restore writes
    // with no password given, and protects it at the backup's level with the backup's
    // password.
    std::string error;
    const auto loaded = loadBackup(kept.folder, error);
    ASSERT_TRUE(loaded) << error;
    ASSERT_EQ(loaded->contents.protectionLevel, 2);
    SimRig other(test::setupFor(53));
    put(other, fieldsFor(53, 3), "Другой", cardsFor(53, 7));
    const WriteReport r = writeAndVerify(other.link, clock, log, progress, identify(other),
                                         sourceOfBackup(*loaded), {1, false, {}});
    EXPECT_EQ(r.outcome, WriteOutcome::Verified) << r.message << logText(log);
    EXPECT_TRUE(compareContents(loaded->contents, contentsOf(other)).equal());
    EXPECT_EQ(contentsOf(other).protectionLevel, 2);
    // The level alone does not tell which password the other device was given; taking its
    // protection off with the original one does.
    EXPECT_TRUE(protection::removeProtection(other.link, clock, log, kPassword, kPassword).done());
}

// A device can answer a write as accepted and still keep its old value. Only reading back reveals
// it, so the outcome is Differs and the report names what is left.
TEST_F(FleetDeviceTest, VerificationNamesWhatADeviceSilentlyIgnored) {
    SimRig rig(test::setupFor(53));
    // The conversion factor and the identifier string are answered as written, and kept.
    rig.device.faults().ignoreWritesFirst = 0x3C;
    rig.device.faults().ignoreWritesCount = 2;
    WriteSource s;
    // DevMode lies outside the ignored registers and gets through, so just one of the two fields
    // is left over.
    s.assignments = {"DevMode=2", "Coeff_I_L=3.5"};
    const WriteReport r =
        writeAndVerify(rig.link, clock, log, progress, identify(rig), s, {1, false, {}});
    EXPECT_EQ(r.outcome, WriteOutcome::Differs);
    ASSERT_EQ(r.remaining.config.size(), 1u);
    EXPECT_EQ(r.remaining.config[0].control, "edCoeff_I_L");
    EXPECT_EQ(r.remaining.config[0].meantValue, "3.50000");
    EXPECT_EQ(r.remaining.config[0].readValue, "1.00000");
    // The part counts as written although its check failed: it was sent and answered.
    EXPECT_EQ(r.written, std::vector<Part>{Part::Config});

    // This replaces the earlier range, so the conversion factor is no longer ignored; the
    // assignments are cleared to leave the identifier as the only thing that can differ.
    rig.device.faults().ignoreWritesFirst = config::kRegUserString;
    rig.device.faults().ignoreWritesCount = 32;
    s.assignments.clear();
    s.identifier = "Колонка 9";
    const WriteReport id =
        writeAndVerify(rig.link, clock, log, progress, identify(rig), s, {1, false, {}});
    EXPECT_EQ(id.outcome, WriteOutcome::Differs);
    ASSERT_TRUE(id.remaining.identifier);
    EXPECT_EQ(id.remaining.identifier->a, "Колонка 9");
}

TEST_F(FleetDeviceTest, AProfileOfTheOtherFamilyIsSkippedAndADryRunWritesNothing) {
    SimRig reader(test::setupFor(63));
    std::string error;
    const auto profile = readProfile("DevMode=3\nCardFormat=1\n", error);
    ASSERT_TRUE(profile) << error;
    auto source = sourceOfProfile(*profile, ".", error);
    ASSERT_TRUE(source);
    // The profile sets DevMode, a field of the fuel controllers, and type 63 is not one of them,
    // so the outcome is Skipped.
    const WriteReport skipped =
        writeAndVerify(reader.link, clock, log, progress, identify(reader), *source, {1, false, {}});
    EXPECT_EQ(skipped.outcome, WriteOutcome::Skipped);
    EXPECT_NE(skipped.message.find("fuel controllers"), std::string::npos) << skipped.message;
    EXPECT_EQ(reader.device.answerCount() > 0, true);

    SimRig fuel(test::setupFor(64));
    const auto before = contentsOf(fuel);
    // The second option, true here and false in the real writes, asks for the dry run: the
    // differences land in planned and the device is left alone.
    const WriteReport dry =
        writeAndVerify(fuel.link, clock, log, progress, identify(fuel), *source, {1, true, {}});
    EXPECT_EQ(dry.outcome, WriteOutcome::DryRun);
    std::vector<std::string> named;
    for (const auto& f : dry.planned.config) named.push_back(f.control);
    EXPECT_EQ(named, (std::vector<std::string>{"cbDevMode", "cbCardFormat"}));
    EXPECT_TRUE(compareContents(before, contentsOf(fuel)).equal());
    // Written, the same profile finds nothing left to write the second time.
    EXPECT_EQ(writeAndVerify(fuel.link, clock, log, progress, identify(fuel), *source, {1, false, {}})
                  .outcome,
              WriteOutcome::Verified);
    EXPECT_EQ(writeAndVerify(fuel.link, clock, log, progress, identify(fuel), *source, {1, false, {}})
                  .outcome,
              WriteOutcome::Unchanged);
}

TEST_F(FleetDeviceTest, CardsWithNamesKeepTheirNamesThroughBackupAndRestore) {
    SimRig rig(test::setupFor(64));
    WriteSource s;
    s.surnameMode = true;
    s.cards = cardsFor(64, 0);
    ASSERT_EQ(writeAndVerify(rig.link, clock, log, progress, identify(rig), s, {1, false, {}})
                  .outcome,
              WriteOutcome::Verified)
        << logText(log);
    test::TempDir dir;
    BackupInput in;
    in.root = dir.path();
    const auto backup = backUpDevice(rig.link, clock, log, progress, identify(rig), in);
    ASSERT_TRUE(backup.complete) << logText(log);
    std::string error;
    const auto loaded = loadBackup(backup.folder, error);
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(loaded->contents.surnameMode, true);
    // The second sample card's name holds a semicolon, quotes and Cyrillic letters, which a stored
    // list can easily split or garble; it must come back character for character.
    EXPECT_EQ(loaded->contents.cards->at(1).name, "Петров; \"Пётр\"");

    // Stored without names now: the restore puts the mode and the names back.
    s.surnameMode = false;
    s.cards = cardsFor(64, 5);
    writeAndVerify(rig.link, clock, log, progress, identify(rig), s, {1, false, {}});
    EXPECT_EQ(writeAndVerify(rig.link, clock, log, progress, identify(rig), sourceOfBackup(*loaded),
                             {1, false, {}})
                  .outcome,
              WriteOutcome::Verified);
    EXPECT_TRUE(compareContents(loaded->contents, contentsOf(rig)).equal());
}

}  // namespace
}  // namespace zr::fleet
