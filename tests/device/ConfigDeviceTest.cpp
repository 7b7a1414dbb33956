// Reading and saving the configuration, the clock and the identifier string against the
// simulated devices.
#include <gtest/gtest.h>

#include "core/app/Language.h"
#include "core/config/ConfigReader.h"
#include "core/config/ConfigWriter.h"
#include "core/config/DeviceClock.h"
#include "core/config/PageToConfig.h"
#include "core/link/Identification.h"
#include "core/platform/Cp1251.h"
#include "core/config/UserString.h"
#include "support/CaptureLog.h"
#include "support/FixedWallClock.h"
#include "support/SimRig.h"

namespace zr::config {
namespace {

using namespace std::chrono_literals;
using test::CaptureLog;
using test::SimRig;

// Fixture for tests that go through the real read, save and clock code against a simulated device.
// The log assertions compare English wording, so the language is set before each test and put back
// to Russian after it; without that, the language would carry over into later tests in the same
// process.
class ConfigDeviceTest : public ::testing::Test {
  protected:
    void SetUp() override { app::setLanguage(app::Language::English); }
    void TearDown() override { app::setLanguage(app::Language::Russian); }

    // Drops the colours so that a whole run of messages can be compared as one list, which also
    // catches an extra or misplaced line.
    static std::vector<std::string> texts(const CaptureLog& log) {
        std::vector<std::string> t;
        for (const auto& l : log.lines()) t.push_back(l.text);
        return t;
    }

    // Takes the bytes straight from the simulated device's memory, not over the link, so a
    // comparison does not depend on the reading code under test. The length is in bytes and a
    // register holds two, hence the division; an odd length would lose its last byte.
    static std::vector<std::uint8_t> deviceBlock(SimRig& rig, std::size_t length) {
        return rig.device.withMemory([&](sim::RegisterMemory& m) {
            return m.bytes(kRegConfig, static_cast<std::uint16_t>(length / 2));
        });
    }

    // The input of a plain save: connected, no clock setting, no identifier text. The block is
    // what goes to the device and the image is what was read from it before. The address comes
    // from the link, so it matches the device unless the test's block carries another one. Tests
    // change single fields of the result for their special case.
    static SaveConfigInput saveInput(const SimRig& rig, std::uint8_t type,
                                     const DeviceConfig& block,
                                     const std::optional<DeviceConfig>& image) {
        SaveConfigInput in;
        in.deviceConnected = true;
        in.typeCode = type;
        in.pcSpeedIndex = 1;
        in.deviceAddress = rig.link.address();
        in.block = block;
        in.image = image;
        in.password.protectionSupported = true;
        return in;
    }
};

// The page edited as a user would, then built into the block to save.
DeviceConfig editedBlock(const ReadConfigResult& read) {
    // A read fills the page that fits the device, so the presence of the fuel page picks the
    // branch. The read must have succeeded: the code below dereferences the image, and the reader
    // page when there is no fuel page, without a check.
    if (read.fuelPage) {
        FuelSettingsPage p = *read.fuelPage;
        p.cbDevMode = 5;
        p.cbDamp = 3;
        p.cards.cbCardFormat = 1;
        p.cards.cbOldVRFC = true;
        p.edPeriod_Enable = "45";
        p.edLevel_beg = "4";
        p.cbTimeZone = 15;
        // Hours turned into minutes: 1320, 360 and 480.
        p.shift = {22 * 60, 6 * 60, 8 * 60};
        p.edCoeff_I_L = "250.5";
        p.edLitrsKlapan = "0.75";
        // The image goes in beside the page because the block is built on top of it: a value the
        // page could not show is carried over from the image.
        return buildFuelConfig(p, std::get<FuelConfig>(*read.image), false);
    }
    ReaderSettingsPage p = *read.readerPage;
    p.cbModeOK1 = 17;
    p.cbOK1 = p.cbOK2 = true;
    p.teValue_1_OK1 = "34";
    p.teValue_2_OK1 = "600";
    p.cards.cbCardFormat = 1;
    p.cards.cbLegacy = true;
    p.cards.cbHID = true;
    return buildReaderConfig(p, std::get<ReaderConfig>(*read.image), false);
}

TEST_F(ConfigDeviceTest, ReadEditSaveAndReadBackEveryFamily) {
    // Both families in one run: 53 and 64 are fuel controllers, the other four are readers.
    for (std::uint8_t type : {52, 63, 71, 72, 53, 64}) {
        // The cast matters: a std::uint8_t would be printed as a character, so 52 would show up as
        // "4" in a failure message.
        SCOPED_TRACE(int{type});
        SimRig rig(test::setupFor(type));
        const bool fuel = type == 53 || type == 64;
        CaptureLog log;
        // The third value turns on the progress messages that the list at the end expects. The
        // fourth asks for the identifier string, which is requested here for fuel controllers.
        const auto read = readConfiguration(rig.link, log, {type, 1, true, fuel});
        ASSERT_TRUE(read.ok());
        EXPECT_EQ(read.raw, deviceBlock(rig, blockLength(type)));
        // An empty string and no string are different results: a fuel controller has an identifier
        // that is still empty, while for a reader none was asked for.
        EXPECT_EQ(read.userString, fuel ? std::optional<std::string>("") : std::nullopt);

        SaveConfigInput in = saveInput(rig, type, editedBlock(read), read.image);
        if (fuel) in.userString = "Колонка 7";
        const auto saved = saveConfiguration(rig.link, platform::Clock::system(), log, in);
        EXPECT_TRUE(saved.written);
        // The edits leave the port settings alone, so neither change may be reported.
        EXPECT_FALSE(saved.addressChanged || saved.speedChanged);
        EXPECT_TRUE(saved.cardFormatChanged);  // hexadecimal before, decimal with dot now

        const auto again = readConfiguration(rig.link, log, {type, 1, true, fuel});
        ASSERT_TRUE(again.ok());
        EXPECT_EQ(again.image, in.block);
        // Comparing the decoded image is not enough, since it cannot show a byte that decoding
        // passes over; the raw bytes must equal the encoded block too.
        EXPECT_EQ(again.raw, encodeConfig(in.block));
        if (fuel) {
            EXPECT_EQ(again.userString, "Колонка 7");
        }
        // One log serves the read, the save and the second read, so the list also shows that
        // saving the identifier along with the block adds no message of its own.
        EXPECT_EQ(texts(log),
                  (std::vector<std::string>{"Read configuration", "Configuration read",
                                            "Write configuration", "Configuration written",
                                            "Read configuration", "Configuration read"}));
    }
}

// A device that answers a write as done but keeps some registers as they were: the block
// read back after the write names every field it did not take, in red, and the save is
// not reported as written.
TEST_F(ConfigDeviceTest, FieldsTheDeviceDidNotTakeAreNamedInsteadOfWritten) {
    // Each case gives the registers to ignore, an edit, and the fields expected to be named. Four
    // registers from 0x3C cover two floats of two registers each, 0x3C to 0x3F.
    const struct {
        const char* name;
        std::uint8_t type;
        int first;  // registers the device ignores
        int count;
        void (*edit)(DeviceConfig&);
        std::vector<std::string> controls;
        std::string red;
    } cases[] = {
        {"factor and cut-off", 53, 0x3C, 4,
         [](DeviceConfig& b) {
             auto& f = std::get<FuelConfig>(b);
             f.conversionFactor = 250.5f;
             f.valveCutoff = 0.75f;
             // This field lies outside the ignored registers, so the device takes it and it must
             // not appear among the named ones.
             f.periodOff = 30;
         },
         {"edCoeff_I_L", "edLitrsKlapan"},
         "Configuration: not taken by the device: Conversion factor, imp/L; Valve cutoff, L"},
        {"an output value", 63, 0x35, 1,
         [](DeviceConfig& b) {
             auto& r = std::get<ReaderConfig>(b);
             // The mode is taken as well; the single ignored register holds the value set next.
             r.mode[0] = 1;
             r.value1[0] = 300;
         },
         {"teValue_1_OK1"},
         "Configuration: not taken by the device: OC1 output: Pulse duration, ms"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimRig rig(test::setupFor(c.type));
        rig.device.faults().ignoreWritesFirst = c.first;
        rig.device.faults().ignoreWritesCount = c.count;
        CaptureLog log;
        // The fault touches writes, so this read still gives the true starting state. Messages are
        // off, which leaves the log to the save.
        const auto read = readConfiguration(rig.link, log, {c.type, 1, false, false});
        ASSERT_TRUE(read.ok());
        DeviceConfig block = *read.image;
        c.edit(block);
        const auto saved = saveConfiguration(rig.link, platform::Clock::system(), log,
                                             saveInput(rig, c.type, block, read.image));
        // Sent and written are separate results: the device answered the write, but the read-back
        // differs from the block.
        EXPECT_TRUE(saved.blockSent);
        EXPECT_FALSE(saved.written);
        std::vector<std::string> named;
        for (const auto& f : saved.notTaken) named.push_back(f.control);
        EXPECT_EQ(named, c.controls);
        // What the device holds now: the next save compares with it.
        ASSERT_TRUE(saved.readBack);
        EXPECT_EQ(encodeConfig(*saved.readBack), deviceBlock(rig, blockLength(c.type)));
        // The ignored registers still hold their old values, so the read-back must not simply be a
        // copy of what was sent.
        EXPECT_NE(*saved.readBack, block);
        EXPECT_EQ(log.count("Configuration written"), 0);
        EXPECT_EQ(log.lines().back().text, c.red);
        EXPECT_EQ(log.lines().back().colour, app::kLogError);
    }
}

TEST_F(ConfigDeviceTest, AnAddressTheDeviceKeptIsNamedAndNothingMoved) {
    SimRig rig(test::setupFor(52));
    // Address and speed share this register, so ignoring one register holds back both, and the
    // message names both.
    rig.device.faults().ignoreWritesFirst = 0x33;
    rig.device.faults().ignoreWritesCount = 1;
    CaptureLog log;
    const auto read = readConfiguration(rig.link, log, {52, 1, false, false});
    ReaderConfig block = std::get<ReaderConfig>(*read.image);
    block.port.address = 0xE5;
    block.port.speed = 3;
    const auto saved = saveConfiguration(rig.link, platform::Clock::system(), log,
                                         saveInput(rig, 52, block, read.image));
    EXPECT_FALSE(saved.written);
    // A change the device did not take must not be announced: a user who then switched the PC to
    // E5 would lose a device that still answers at F0.
    EXPECT_FALSE(saved.addressChanged);
    EXPECT_FALSE(saved.speedChanged);
    EXPECT_EQ(log.count("Configuration: not taken by the device: Address (hex); Baud rate, bit/s"),
              1);
    EXPECT_EQ(log.count("Device address changed.\nChange the address in configurator."), 0);
    EXPECT_EQ(rig.device.address(), 0xF0);
}

TEST_F(ConfigDeviceTest, AWriteThatCannotBeReadBackIsNotReportedWritten) {
    SimRig rig(test::setupFor(52));
    CaptureLog log;
    const auto read = readConfiguration(rig.link, log, {52, 1, false, false});
    // The write is answered, the read after it is not.
    rig.device.faults().dropAfter = 1;
    const auto saved = saveConfiguration(rig.link, platform::Clock::system(), log,
                                         saveInput(rig, 52, *read.image, read.image));
    EXPECT_FALSE(saved.written);
    // With nothing read back the outcome is unknown, so there is neither a success message nor a
    // block for the next save to compare with.
    EXPECT_FALSE(saved.readBack);
    EXPECT_EQ(log.count("Configuration written"), 0);
    EXPECT_EQ(log.count("Configuration: not read back to check the write"), 1);
}

TEST_F(ConfigDeviceTest, FailedReadsAreReportedAndLeaveNothingToApply) {
    // Each case spoils the first answer in its own way, and each must end in its own status and
    // message: no answer, a bad checksum, and a sound frame with too little data.
    const struct {
        const char* name;
        void (*inject)(sim::Faults&);
        ConfigReadStatus status;
        const char* message;
    } cases[] = {
        {"silence", [](sim::Faults& f) { f.dropAfter = 0; }, ConfigReadStatus::NotRead,
         "Configuration was not read"},
        {"bad CRC", [](sim::Faults& f) { f.corruptNextCrc = true; },
         ConfigReadStatus::ResponseError, "Configuration: response error"},
        {"half a block", [](sim::Faults& f) { f.trimNextData = 14; }, ConfigReadStatus::PacketError,
         "Configuration: packet error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimRig rig(test::setupFor(53));
        c.inject(rig.device.faults());
        CaptureLog log;
        // The identifier is asked for as well, yet one log line is expected below: a failed block
        // read ends the whole operation.
        const auto read = readConfiguration(rig.link, log, {53, 1, false, true});
        EXPECT_EQ(read.status, c.status);
        EXPECT_FALSE(read.image || read.fuelPage || read.userString);
        ASSERT_EQ(log.lines().size(), 1u);  // failures are logged even without messages
        EXPECT_EQ(log.lines()[0].text, c.message);
        EXPECT_EQ(log.lines()[0].colour, app::kLogError);
    }
}

TEST_F(ConfigDeviceTest, ValuesWithoutAListEntrySurviveASave) {
    SimRig rig(test::setupFor(53));
    std::vector<std::uint8_t> block = deviceBlock(rig, kFuelBlockBytes);
    // The change is made in a copy of the device's own block, so every other byte stays as it was
    // and the final comparison covers the whole block.
    block[1] = 0x07;  // fuel order 7
    ASSERT_TRUE(rig.link.writeRegisters(kRegConfig, block, 800ms).ok());
    CaptureLog log;
    const auto read = readConfiguration(rig.link, log, {53, 1, true, false});
    ASSERT_TRUE(read.ok());
    // The list has no entry for 7, so the page holds no choice. Building the block must then keep
    // the 7 from the image instead of writing some default.
    EXPECT_EQ(read.fuelPage->cbDevMode, std::nullopt);
    const auto built = buildFuelConfig(*read.fuelPage, std::get<FuelConfig>(*read.image), false);
    EXPECT_TRUE(saveConfiguration(rig.link, platform::Clock::system(), log,
                                  saveInput(rig, 53, built, read.image))
                    .written);
    EXPECT_EQ(deviceBlock(rig, kFuelBlockBytes), block);
}

TEST_F(ConfigDeviceTest, NewAddressTakesEffectAtOnce) {
    SimRig rig(test::setupFor(52));
    CaptureLog log;
    const auto read = readConfiguration(rig.link, log, {52, 1, false, false});
    ReaderSettingsPage page = *read.readerPage;
    page.port.edModBusAddrCR = "E5";
    const auto block = buildReaderConfig(page, std::get<ReaderConfig>(*read.image), false);
    const auto saved = saveConfiguration(rig.link, platform::Clock::system(), log,
                                         saveInput(rig, 52, block, read.image));
    // Written is reported after a successful read-back, so the check must work even though this
    // save moves the device to another address.
    EXPECT_TRUE(saved.written);
    EXPECT_TRUE(saved.addressChanged);
    EXPECT_EQ(log.lines().back().text,
              "Device address changed.\nChange the address in configurator.");
    EXPECT_EQ(rig.link.address(), 0xF0);  // the PC's address is the caller's to change

    // One attempt at F0 fails and one at E5 succeeds, without a power cycle in between: the device
    // has already moved.
    EXPECT_FALSE(link::identifyAttempts(rig.link, platform::Clock::system(), log, 1).identified());
    rig.link.setAddress(0xE5);
    EXPECT_TRUE(link::identifyAttempts(rig.link, platform::Clock::system(), log, 1).identified());
}

TEST_F(ConfigDeviceTest, NewSpeedTakesEffectAfterAPowerCycle) {
    SimRig rig(test::setupFor(53));
    CaptureLog log;
    const auto read = readConfiguration(rig.link, log, {53, 1, false, false});
    FuelConfig block = std::get<FuelConfig>(*read.image);
    block.port.speed = 3;  // 57600 while the PC stays at 19200
    const auto saved = saveConfiguration(rig.link, platform::Clock::system(), log,
                                         saveInput(rig, 53, block, read.image));
    EXPECT_TRUE(saved.written && saved.speedChanged);
    EXPECT_EQ(log.count("Device speed changed.\nPower the device off and on.\nChange the speed in "
                        "configurator."),
              1);

    // The reads below are probes: what counts is whether an answer comes, and the value is not
    // looked at.
    std::uint16_t type = 0;
    EXPECT_TRUE(rig.link.readOne(0x0012, 200ms, type).ok());  // still at the old speed
    rig.device.powerCycle();
    // The device now runs at 57600 and the link is still at 19200, so the request goes unanswered
    // until the port is reopened at the new speed.
    EXPECT_EQ(rig.link.readOne(0x0012, 200ms, type).error, link::LinkError::NoAnswer);
    rig.reopen({57600, platform::FrameFormat::N1});
    EXPECT_TRUE(rig.link.readOne(0x0012, 200ms, type).ok());
}

TEST_F(ConfigDeviceTest, SaveGuardsTheConnectionAndCanSetTheClock) {
    SimRig rig(test::setupFor(64));
    CaptureLog log;
    const auto read = readConfiguration(rig.link, log, {64, 1, false, false});
    SaveConfigInput in = saveInput(rig, 64, *read.image, read.image);
    in.deviceConnected = false;
    // Compared after the refused save: an unchanged count shows that the device answered nothing,
    // so the guard acted before the exchange.
    const int answersBefore = rig.device.answerCount();
    EXPECT_FALSE(saveConfiguration(rig.link, platform::Clock::system(), log, in).blockSent);
    EXPECT_EQ(log.lines().back().text, "Reader is not connected");
    EXPECT_EQ(rig.device.answerCount(), answersBefore);

    in.deviceConnected = true;
    in.setClockAfter = true;
    const auto saved = saveConfiguration(rig.link, platform::Clock::system(), log, in);
    // The block saved is the image itself, so no change of card format may be reported.
    EXPECT_FALSE(saved.cardFormatChanged);
    EXPECT_EQ(saved.clockSet, true);
    // The time message comes last because the clock is set after the configuration has been
    // written.
    EXPECT_EQ(log.lines().back().text, "Time has been set");
    EXPECT_EQ(log.lines().back().colour, app::kLogSuccess);
}

TEST_F(ConfigDeviceTest, ClockWriteSetsTheDeviceClockInUtc) {
    SimRig rig(test::setupFor(53));
    // A fixed moment, 2001-09-09 01:46:40 UTC, makes the expected value exact. Local time written
    // by mistake would be off by the zone's offset, for example 10800 seconds at three hours, far
    // outside the two seconds allowed below.
    const auto when = std::chrono::system_clock::from_time_t(1'000'000'000);
    test::FixedWallClock clock(when);
    CaptureLog log;
    ASSERT_TRUE(setDeviceClock(rig.link, clock, log, {true, 1}));
    EXPECT_EQ(log.lines().back().text, "Time has been set");
    // Two registers make the four bytes of a 32-bit count of seconds.
    const auto ex = rig.link.readExact(kRegDeviceClock, 2, 400ms);
    ASSERT_TRUE(ex.ok());
    const std::uint32_t shown = decodeDeviceTime(ex.data);
    EXPECT_GE(shown, 1'000'000'000u);
    EXPECT_LE(shown, 1'000'000'002u);  // the device clock runs on from what was set
}

TEST_F(ConfigDeviceTest, ClockWriteFailures) {
    SimRig reader(test::setupFor(52));  // has no clock: refuses
    CaptureLog log;
    EXPECT_FALSE(setDeviceClock(reader.link, platform::Clock::system(), log, {true, 1}));
    EXPECT_EQ(log.lines().back().text, "Set time failed: response error");
    // From here on the device does not answer at all, which gives a different message from a
    // refusal.
    reader.device.faults().silent = true;
    EXPECT_FALSE(setDeviceClock(reader.link, platform::Clock::system(), log, {true, 1}));
    EXPECT_EQ(log.lines().back().text, "Set time failed: send error");
    // The device is still silent, yet the message is about the connection: the flag is checked
    // before anything is sent.
    EXPECT_FALSE(setDeviceClock(reader.link, platform::Clock::system(), log, {false, 1}));
    EXPECT_EQ(log.lines().back().text, "Reader is not connected");
}

TEST_F(ConfigDeviceTest, IdentifierOfSixtyFourCharactersHasNoTerminatingZero) {
    SimRig rig(test::setupFor(64));
    const std::string text = "Заправочная колонка номер 7, смена А; ответственный: Иванов И.И.";
    // The limit counts CP1251 bytes, one for each character here. In UTF-8 a Cyrillic letter takes
    // two, so the length of the source string would say nothing about the fit.
    ASSERT_EQ(platform::utf8ToCp1251(text).size(), 64u);
    CaptureLog log;
    const auto w =
        config::writeUserString(rig.link, platform::Clock::system(), log, 64, text, {true});
    EXPECT_TRUE(w.written);
    EXPECT_EQ(log.lines().back().text, "Identifier written");
    // 32 registers of two bytes, 0x7FBC to 0x7FDB, are exactly the 64 bytes of the text, which
    // leaves no room for a closing zero.
    const auto stored =
        rig.device.withMemory([](sim::RegisterMemory& m) { return m.bytes(0x7FBC, 32); });
    EXPECT_EQ(std::string(stored.begin(), stored.end()), platform::utf8ToCp1251(text));
    // Reading must stop at the end of the field by itself, as there is no zero to find, and must
    // turn the text back into UTF-8.
    EXPECT_EQ(config::readUserString(rig.link, log, config::UserStringReader::Button), text);
}

TEST_F(ConfigDeviceTest, IdentifierWriteNeedsATextAndAFuelController) {
    SimRig rig(test::setupFor(64));
    CaptureLog log;
    EXPECT_FALSE(config::writeUserString(rig.link, platform::Clock::system(), log, 64, "", {true})
                     .attempted);
    EXPECT_EQ(log.lines().back().text, "Identifier is not set");
    SimRig reader(test::setupFor(52));
    EXPECT_FALSE(config::writeUserString(reader.link, platform::Clock::system(), log, 52, "x", {})
                     .attempted);
    // The type is checked before the exchange, so the reader was not even asked.
    EXPECT_EQ(reader.device.answerCount(), 0);
    // Reading has no such check by type: the request goes out and the reader refuses it, which
    // gives a response error.
    EXPECT_FALSE(config::readUserString(reader.link, log, config::UserStringReader::Button));
    EXPECT_EQ(log.lines().back().text, "Register read failed: response error");
}

}  // namespace
}  // namespace zr::config
