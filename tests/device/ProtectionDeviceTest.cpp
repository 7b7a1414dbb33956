// Device protection against the simulated fuel controllers: unlocking settings writes,
// the Protection page's commands, the request and response keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "core/app/Language.h"
#include "core/config/ConfigReader.h"
#include "core/config/ConfigWriter.h"
#include "core/protection/PasswordFiles.h"
#include "core/protection/ProtectionCommands.h"
#include "core/protection/ProtectionData.h"
#include "core/config/UserString.h"
#include "sim/ResponseKey.h"
#include "support/CaptureLog.h"
#include "support/SimRig.h"
#include "support/TempDir.h"

namespace zr::protection {
namespace {

using namespace std::chrono_literals;
using test::CaptureLog;
using test::SimRig;

constexpr const char* kPassword = "Secret12";
constexpr std::uint32_t kSerial = 123456;

class ProtectionDeviceTest : public ::testing::Test {
  protected:
    void SetUp() override { app::setLanguage(app::Language::Russian); }

    static sim::DeviceSetup protectedSpec(std::uint16_t level, std::uint8_t type = 53) {
        auto setup = test::setupFor(type);
        setup.serial = kSerial;
        setup.protectionLevel = level;
        setup.password = level ? kPassword : "";
        return setup;
    }

    PasswordContext context(std::string field) const {
        PasswordContext c;
        c.protectionSupported = true;
        c.passwordField = field;
        if (field.size() == kPasswordLength) c.currentPassword = field;
        c.passwordFolder = folder->path();
        c.serial = kSerial;
        return c;
    }

    void record(const std::string& password) {
        std::filesystem::create_directories(std::filesystem::path(folder->path()) /
                                            std::to_string(kSerial));
        std::ofstream(recordFilePath(folder->path(), kSerial), std::ios::binary) << password;
    }

    static std::vector<std::uint8_t> block(SimRig& rig) {
        return rig.device.withMemory(
            [](sim::RegisterMemory& m) { return m.bytes(config::kRegConfig, 14); });
    }

    // A save of the device's block with one field changed.
    static config::SaveConfigInput changedSave(SimRig& rig, const PasswordContext& password) {
        config::FuelConfig fuel = *config::decodeFuelConfig(block(rig));
        fuel.periodOff = 77;
        config::SaveConfigInput in;
        in.deviceConnected = true;
        in.typeCode = rig.device.typeCode();
        in.deviceAddress = rig.link.address();
        in.block = fuel;
        in.image = *config::decodeConfig(config::BlockLayout::Fuel, block(rig));
        in.password = password;
        return in;
    }

    // A protected write straight to the registers: refused while the device is locked.
    // The refusal is shorter than a write answer, so the wait runs to its end: keep it short.
    static bool lockedAgainst(SimRig& rig) {
        return rig.link.writeRegisters(config::kRegConfig, block(rig), 150ms).error ==
               link::LinkError::ExceptionAnswer;
    }

    std::unique_ptr<test::TempDir> folder = std::make_unique<test::TempDir>();
};

TEST_F(ProtectionDeviceTest, SettingsWriteUnlocksWithTheFieldOrTheRecordFile) {
    const struct {
        const char* name;
        std::uint16_t level;
        bool fromFile;
    } cases[] = {
        {"level 1, field", 1, false},
        {"level 2, field", 2, false},
        {"level 1, record file", 1, true},
        {"level 2, record file", 2, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimRig rig(protectedSpec(c.level));
        folder = std::make_unique<test::TempDir>();
        if (c.fromFile) record(kPassword);
        ASSERT_TRUE(lockedAgainst(rig));
        CaptureLog log;
        const auto saved =
            config::saveConfiguration(rig.link, platform::Clock::system(), log,
                                      changedSave(rig, context(c.fromFile ? "" : kPassword)));
        EXPECT_TRUE(saved.written);
        EXPECT_EQ(saved.unlock.outcome, c.level);
        EXPECT_EQ(saved.unlock.currentPassword, kPassword);
        EXPECT_EQ(config::decodeFuelConfig(block(rig))->periodOff, 77);
        EXPECT_EQ(log.count("Пароль не верный") + log.count("Введите пароль на вкладке защиты"), 0);
        EXPECT_TRUE(lockedAgainst(rig));  // protection restored after the save
        // A password typed in the field and taken by the device is recorded.
        EXPECT_EQ(readRecordFile(folder->path(), kSerial), kPassword);
    }
}

TEST_F(ProtectionDeviceTest, NoPasswordWritesNothing) {
    for (std::uint16_t level : {1, 2}) {
        SimRig rig(protectedSpec(level));
        const auto before = block(rig);
        CaptureLog log;
        const auto saved = config::saveConfiguration(rig.link, platform::Clock::system(), log,
                                                     changedSave(rig, context("")));
        EXPECT_TRUE(saved.unlock.failed());
        EXPECT_FALSE(saved.blockSent);
        EXPECT_EQ(block(rig), before);
        EXPECT_EQ(log.lines().back().text, "Введите пароль на вкладке защиты");
        EXPECT_EQ(rig.device.answerCount(), 1);  // the level read only
    }
}

TEST_F(ProtectionDeviceTest, WrongPasswordWritesNothingAndIsNotRecorded) {
    SimRig rig(protectedSpec(1));
    const auto before = block(rig);
    CaptureLog log;
    const auto saved = config::saveConfiguration(rig.link, platform::Clock::system(), log,
                                                 changedSave(rig, context("Wrong123")));
    EXPECT_TRUE(saved.unlock.failed());
    EXPECT_EQ(block(rig), before);
    EXPECT_EQ(log.lines().back().text, "Пароль не верный");
    EXPECT_FALSE(std::filesystem::exists(recordFilePath(folder->path(), kSerial)));
}

TEST_F(ProtectionDeviceTest, FullFieldWinsOverTheRecordFile) {
    SimRig rig(protectedSpec(2));
    record("Outdated");
    CaptureLog log;
    EXPECT_TRUE(config::saveConfiguration(rig.link, platform::Clock::system(), log,
                                          changedSave(rig, context(kPassword)))
                    .written);
    record("Outdated");
    EXPECT_FALSE(config::saveConfiguration(rig.link, platform::Clock::system(), log,
                                           changedSave(rig, context("abc")))
                     .written);
    EXPECT_EQ(log.lines().back().text, "Пароль не верный");
}

TEST_F(ProtectionDeviceTest, CardListWritesNeedThePasswordFromLevelTwo) {
    SimRig one(protectedSpec(1));
    CaptureLog log;
    const auto atOne =
        unlock(one.link, platform::Clock::system(), log, UnlockKind::CardList, context(""));
    EXPECT_EQ(atOne.outcome, 1);
    EXPECT_TRUE(log.lines().empty());
    SimRig two(protectedSpec(2));
    EXPECT_TRUE(unlock(two.link, platform::Clock::system(), log, UnlockKind::CardList, context(""))
                    .failed());
    EXPECT_EQ(
        unlock(two.link, platform::Clock::system(), log, UnlockKind::CardList, context(kPassword))
            .outcome,
        2);
}

TEST_F(ProtectionDeviceTest, AddressChangeRestoresProtectionAtTheNewAddress) {
    SimRig rig(protectedSpec(1));
    CaptureLog log;
    auto in = changedSave(rig, context(kPassword));
    std::get<config::FuelConfig>(in.block).port.address = 0xD4;
    const auto saved = config::saveConfiguration(rig.link, platform::Clock::system(), log, in);
    EXPECT_TRUE(saved.written && saved.addressChanged);
    rig.link.setAddress(0xD4);
    EXPECT_TRUE(lockedAgainst(rig));
}

// The device takes the block with its new address, and the answer is lost on the way:
// the rest of the save must find it at the new address, or it stays unlocked there.
TEST_F(ProtectionDeviceTest, AddressChangeWhoseAnswerWasLostStillRestoresProtection) {
    app::setLanguage(app::Language::English);
    SimRig rig(protectedSpec(1));
    rig.device.onWrite(config::kRegConfig, 14,
                       [&rig](sim::RegisterMemory&, std::uint16_t, std::span<const std::uint8_t>) {
                           rig.device.faults().loseNextAnswer = true;
                           return std::optional<std::uint8_t>();
                       });
    CaptureLog log;
    auto in = changedSave(rig, context(kPassword));
    std::get<config::FuelConfig>(in.block).port.address = 0xD4;
    const auto saved = config::saveConfiguration(rig.link, platform::Clock::system(), log, in);
    EXPECT_FALSE(saved.written);
    EXPECT_TRUE(saved.addressChanged);
    EXPECT_EQ(log.count("Configuration: send error"), 1);
    EXPECT_EQ(log.count("The device answers at address D4"), 1);
    EXPECT_EQ(log.count("Device address changed.\nChange the address in configurator."), 1);
    EXPECT_EQ(rig.link.address(), 0xF0);  // the PC's address is the caller's to change
    ASSERT_EQ(rig.device.address(), 0xD4);
    rig.link.setAddress(0xD4);
    EXPECT_TRUE(lockedAgainst(rig));
}

// Nothing answers after the block: the log says so, and the address counts as changed,
// so that the device is identified again.
TEST_F(ProtectionDeviceTest, AddressChangeIntoSilenceSaysThatNeitherAddressAnswers) {
    app::setLanguage(app::Language::English);
    SimRig rig(protectedSpec(1));
    // The device hears the password, then nothing more.
    rig.device.onWrite(kRegProtectionLevel, 1,
                       [&rig](sim::RegisterMemory&, std::uint16_t, std::span<const std::uint8_t>) {
                           rig.device.faults().silent = true;
                           return std::optional<std::uint8_t>();
                       });
    const auto before = block(rig);
    CaptureLog log;
    auto in = changedSave(rig, context(kPassword));
    std::get<config::FuelConfig>(in.block).port.address = 0xD4;
    const auto saved = config::saveConfiguration(rig.link, platform::Clock::system(), log, in);
    EXPECT_FALSE(saved.written);
    EXPECT_TRUE(saved.addressChanged);  // not known otherwise: identify again
    EXPECT_EQ(log.count("The device answers neither at address D4 nor at address F0"), 1);
    EXPECT_EQ(rig.device.address(), 0xF0);
    EXPECT_EQ(block(rig), before);
}

TEST_F(ProtectionDeviceTest, PowerCycleLocksAnUnlockedDevice) {
    SimRig rig(protectedSpec(1));
    CaptureLog log;
    ASSERT_EQ(
        unlock(rig.link, platform::Clock::system(), log, UnlockKind::Settings, context(kPassword))
            .outcome,
        1);
    rig.device.powerCycle();
    EXPECT_TRUE(lockedAgainst(rig));
}

TEST_F(ProtectionDeviceTest, SetAndRemoveFromTheProtectionPage) {
    app::setLanguage(app::Language::English);
    SimRig rig(protectedSpec(0, 64));
    CaptureLog log;
    auto& clock = platform::Clock::system();
    const std::string folderText = folder->path();

    EXPECT_EQ(setProtection(rig.link, clock, log, {0, kPassword, folderText, kSerial}).outcome,
              CommandOutcome::NotAllowed);
    EXPECT_EQ(log.lines().back().text, "Set the protection level");
    setProtection(rig.link, clock, log, {2, "short", folderText, kSerial});
    EXPECT_EQ(log.lines().back().text, "Enter the password");
    EXPECT_EQ(rig.device.answerCount(), 0);

    const auto set = setProtection(rig.link, clock, log, {2, kPassword, folderText, kSerial});
    EXPECT_TRUE(set.done());
    EXPECT_EQ(set.setButtonEnabled, false);
    EXPECT_EQ(log.lines().back().text, "Protection enabled");
    EXPECT_EQ(log.lines().back().colour, app::kLogSuccess);
    EXPECT_EQ(readRecordFile(folderText, kSerial), kPassword);
    EXPECT_EQ(readProtectionLevel(rig.link, clock), 2);

    EXPECT_EQ(setProtection(rig.link, clock, log, {1, "Another1", folderText, kSerial}).outcome,
              CommandOutcome::Refused);
    EXPECT_EQ(log.lines().back().text, "Old password was not cleared");

    const auto wrong = removeProtection(rig.link, clock, log, "Wrong123", "Wrong123");
    EXPECT_EQ(wrong.outcome, CommandOutcome::Refused);
    EXPECT_EQ(wrong.levelItem, 2);
    EXPECT_EQ(log.lines().back().text, "Invalid password");
    removeProtection(rig.link, clock, log, "abc", kPassword);
    EXPECT_EQ(log.lines().back().text, "Enter the password");

    const auto removed = removeProtection(rig.link, clock, log, kPassword, kPassword);
    EXPECT_TRUE(removed.done());
    EXPECT_EQ(removed.levelItem, 0);
    EXPECT_EQ(removed.setButtonEnabled, true);
    EXPECT_EQ(log.lines().back().text, "Protection removed");
    EXPECT_EQ(readProtectionLevel(rig.link, clock), 0);
    removeProtection(rig.link, clock, log, kPassword, kPassword);
    EXPECT_EQ(log.lines().back().text, "Protection is not enabled");
}

// A password folder where the record cannot be written: the command still changes the
// device, and the log says that the password is not recorded, and where.
TEST_F(ProtectionDeviceTest, APasswordThatCannotBeRecordedIsReportedWithItsPath) {
    app::setLanguage(app::Language::English);
    namespace fs = std::filesystem;
    const struct {
        const char* name;
        void (*spoil)(const fs::path& root);
        const char* folder;  // inside the test's folder
    } cases[] = {
        {"the password folder is a file",
         [](const fs::path& root) { std::ofstream(root / "pass") << "x"; }, "pass"},
        {"the serial folder is a file",
         [](const fs::path& root) { std::ofstream(root / std::to_string(kSerial)) << "x"; }, ""},
        {"the record path is a folder",
         [](const fs::path& root) {
             fs::create_directories(root / std::to_string(kSerial) /
                                    (std::to_string(kSerial) + "pass.txt"));
         },
         ""},
    };
    auto& clock = platform::Clock::system();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        folder = std::make_unique<test::TempDir>();
        const fs::path root(folder->path());
        c.spoil(root);
        const std::string folderText = (root / c.folder).string();
        const std::string record = recordFilePath(folderText, kSerial).string();

        SimRig fresh(protectedSpec(0, 64));
        CaptureLog log;
        const auto set = setProtection(fresh.link, clock, log, {2, kPassword, folderText, kSerial});
        EXPECT_TRUE(set.done());
        EXPECT_TRUE(set.passwordNotRecorded);
        EXPECT_EQ(readProtectionLevel(fresh.link, clock), 2);  // the device is changed all the same
        ASSERT_EQ(log.lines().size(), 3u);
        EXPECT_EQ(log.lines()[0].text, "Protection enabled");
        EXPECT_EQ(log.lines()[1].text, "error--1");
        EXPECT_EQ(log.lines()[1].colour, app::kLogSuccess);
        EXPECT_EQ(log.lines()[2].text,
                  "The password was set on the device but not recorded in " + record);
        EXPECT_EQ(log.lines()[2].colour, app::kLogError);

        SimRig locked(protectedSpec(1));
        CaptureLog unlockLog;
        auto context = this->context(kPassword);
        context.passwordFolder = folderText;
        const auto unlocked = unlock(locked.link, clock, unlockLog, UnlockKind::Settings, context);
        EXPECT_EQ(unlocked.outcome, 1);
        EXPECT_TRUE(unlocked.passwordNotRecorded);
        EXPECT_EQ(unlockLog.lines().back().text,
                  "The device took the password, but it was not recorded in " + record);
    }
}

TEST_F(ProtectionDeviceTest, ResponseKeyFromSupportRemovesAForgottenPassword) {
    app::setLanguage(app::Language::English);
    SimRig rig(protectedSpec(2, 64));
    CaptureLog log;
    EXPECT_EQ(readRequestKey(rig.link, log, 0).outcome, CommandOutcome::NotAllowed);
    EXPECT_EQ(log.lines().back().text, "Protection is not enabled");

    const auto request = readRequestKey(rig.link, log, 2);
    ASSERT_TRUE(request.done());
    ASSERT_EQ(request.requestKey.size(), kKeyLength);
    EXPECT_EQ(readRequestKey(rig.link, log, 2).requestKey,
              request.requestKey);  // stable until reset

    std::string wrong = sim::responseKeyFor(request.requestKey, "another secret");
    EXPECT_EQ(removeWithResponseKey(rig.link, log, 2, wrong).outcome, CommandOutcome::Refused);
    EXPECT_EQ(log.lines().back().text, "Invalid hash");

    const std::string answer = sim::responseKeyFor(request.requestKey, sim::supportSecret());
    const auto reset = removeWithResponseKey(rig.link, log, 2, answer);
    EXPECT_TRUE(reset.done());
    EXPECT_EQ(reset.levelItem, 0);
    EXPECT_EQ(log.lines().back().text, "Protection removed by hash");
    EXPECT_EQ(readProtectionLevel(rig.link, platform::Clock::system()), 0);
    EXPECT_FALSE(readRequestKey(rig.link, log, 2).done());  // nothing to recover any more
}

TEST_F(ProtectionDeviceTest, IdentifierWriteUnlocksAndLocksAgain) {
    SimRig rig(protectedSpec(1, 64));
    CaptureLog log;
    const auto refused =
        config::writeUserString(rig.link, platform::Clock::system(), log, 64, "Station", context(""));
    EXPECT_FALSE(refused.attempted);
    EXPECT_EQ(log.lines().back().text, "Введите пароль на вкладке защиты");
    const auto w = config::writeUserString(rig.link, platform::Clock::system(), log, 64, "Station",
                                   context(kPassword));
    EXPECT_TRUE(w.written);
    EXPECT_EQ(config::readUserString(rig.link, log, config::UserStringReader::Button), "Station");
    EXPECT_EQ(rig.link.writeRegisters(config::kRegUserString, config::encodeUserString("x"), 400ms).error,
              link::LinkError::ExceptionAnswer);
}

TEST_F(ProtectionDeviceTest, PasswordsAreNeverReadableFromTheDevice) {
    SimRig rig(protectedSpec(1));
    CaptureLog log;
    unlock(rig.link, platform::Clock::system(), log, UnlockKind::Settings, context(kPassword));
    const auto ex = rig.link.readExact(kRegProtectionLevel, 24, 400ms);
    ASSERT_TRUE(ex.ok());
    const std::string bytes(ex.data.begin(), ex.data.end());
    EXPECT_EQ(bytes.find(kPassword), std::string::npos);
}

}  // namespace
}  // namespace zr::protection
