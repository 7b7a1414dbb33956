// zrctl's configuration, clock, protection and identifier commands against the simulator.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/config/DeviceConfig.h"
#include "core/protection/PasswordFiles.h"
#include "support/ChildProcess.h"
#include "support/Hex.h"
#include "support/RunProgram.h"
#include "support/SimRig.h"
#include "support/TempDir.h"

namespace zr::cli {
namespace {

using test::ProgramInput;
using test::ProgramResult;
using test::runProgram;
using test::SimRig;

constexpr const char* kPassword = "Hidden42";

ProgramResult zrctl(const SimRig& rig, std::vector<std::string> rest,
                    const ProgramInput& input = {}) {
    std::vector<std::string> args{"--port", rig.endpoint->path(), "--addr", "F0", "--lang", "en"};
    args.insert(args.end(), rest.begin(), rest.end());
    return runProgram(ZR_ZRCTL_PATH, args, input);
}

std::vector<std::uint8_t> deviceBlock(SimRig& rig, std::size_t length) {
    return rig.device.withMemory([&](sim::RegisterMemory& m) {
        return m.bytes(config::kRegConfig, static_cast<std::uint16_t>(length / 2));
    });
}

std::string hex(const std::vector<std::uint8_t>& bytes) {
    return test::hexOf(bytes);
}

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

sim::DeviceSetup protectedFuel(std::uint16_t level) {
    auto setup = test::setupFor(53);
    setup.protectionLevel = level;
    setup.password = level ? kPassword : "";
    return setup;
}

TEST(ConfigCli, ReadPrintsEveryFieldOfTheFamilyAndTheRawBlock) {
    SimRig fuel(test::setupFor(53), {.openPort = false});
    const auto f = zrctl(fuel, {"config", "read"});
    ASSERT_EQ(f.exitCode, 0) << f.err;
    for (const char* line : {"DevMode=0\n", "ModBusAddrCR=F0\n", "ModBusSpeed=1\n",
                             "CardFormat=2\n", "OldVRFC=0\n", "TimeZone=0\n", "ShiftBegin=08:00\n",
                             "ShiftTime=12:00\n", "Coeff_I_L=1.00000\n", "LitrsKlapan=1.000\n"})
        EXPECT_TRUE(has(f.out, line)) << line << f.out;
    EXPECT_TRUE(has(f.out, "raw=" + hex(deviceBlock(fuel, 28)) + "\n"));
    EXPECT_EQ(std::count(f.out.begin(), f.out.end(), '\n'), 27);

    SimRig reader(test::setupFor(72), {.openPort = false});
    const auto r = zrctl(reader, {"config", "read"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* line :
         {"ModeOK1=0\n", "OK2=0\n", "Value_2_OK2=0\n", "OneWireEn=0\n", "Legacy=0\n"})
        EXPECT_TRUE(has(r.out, line)) << line;
    EXPECT_FALSE(has(r.out, "DevMode"));
    EXPECT_TRUE(has(r.out, "raw=" + hex(deviceBlock(reader, 14)) + "\n"));
}

TEST(ConfigCli, WriteChangesFieldsOrTheWholeBlock) {
    SimRig rig(test::setupFor(53), {.openPort = false});
    const auto w = zrctl(rig, {"config", "write", "DevMode=5", "TimeZone=-3", "ShiftBegin=22:00",
                               "ShiftTime=24:00", "Coeff_I_L=2.5"});
    ASSERT_EQ(w.exitCode, 0) << w.err;
    EXPECT_TRUE(has(w.err, "Configuration written"));
    auto fuel = *config::decodeFuelConfig(deviceBlock(rig, 28));
    EXPECT_EQ(fuel.fuelOrder, 5);
    EXPECT_EQ(fuel.timeOffset, -3);
    EXPECT_EQ(fuel.shiftStart, 1320);
    EXPECT_EQ(fuel.shiftDuration, 0);
    EXPECT_EQ(fuel.conversionFactor, 2.5f);

    fuel.periodDriver = 600;
    const std::string raw = hex(config::encodeConfig(fuel));
    ASSERT_EQ(zrctl(rig, {"config", "write", "--raw", raw}).exitCode, 0);
    EXPECT_EQ(hex(deviceBlock(rig, 28)), raw);

    for (const std::vector<std::string>& bad : {std::vector<std::string>{"DevMode=6"},
                                                {"ModeOK1=1"},
                                                {"ShiftBegin=25:00"},
                                                {"Coeff_I_L=1,5"},
                                                {"--raw", "0102"},
                                                {"junk"}}) {
        std::vector<std::string> args{"config", "write"};
        args.insert(args.end(), bad.begin(), bad.end());
        EXPECT_EQ(zrctl(rig, args).exitCode, 2) << bad[0];
    }
    EXPECT_EQ(hex(deviceBlock(rig, 28)), raw);
}

// Field names and the raw block's length are checked before the device is opened: a
// mistake costs no identification and no read.
TEST(ConfigCli, WriteRefusesWhatNoDeviceTakesBeforeOpeningIt) {
    SimRig rig(test::setupFor(53), {.openPort = false});
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"config", "write", "bad=1"}, "no field bad in any device's configuration"},
        {{"config", "write", "DevMode=9"}, "bad value for DevMode: 9"},
        {{"config", "write", "ModeOK1=99"}, "bad value for ModeOK1: 99"},  // a reader's field
        {{"config", "write", "--raw", "0102"}, "--raw takes 14 bytes (card readers) or 28 bytes"},
        {{"config", "write", "--raw", std::string(30, '0')}, "not 15"},
        {{"config", "write", "novalue"}, "unexpected argument novalue"},
    };
    for (const auto& c : cases) {
        const auto r = zrctl(rig, c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args.back();
        EXPECT_TRUE(has(r.err, c.says)) << c.args.back() << ": " << r.err;
    }
    EXPECT_TRUE(rig.device.requestAddresses().empty());
    // A name the other family has is only refused once the device is known.
    const auto reader = zrctl(rig, {"config", "write", "ModeOK1=3"});
    EXPECT_EQ(reader.exitCode, 2);
    EXPECT_TRUE(has(reader.err, "no field ModeOK1 in this device's configuration")) << reader.err;
}

TEST(ConfigCli, NewAddressIsReportedAndAnswersAtOnce) {
    SimRig rig(test::setupFor(52), {.openPort = false});
    const auto w = zrctl(rig, {"config", "write", "ModBusAddrCR=E5"});
    EXPECT_EQ(w.exitCode, 0) << w.err;
    EXPECT_TRUE(has(w.err, "Device address changed.\nChange the address in configurator."));
    const auto id =
        runProgram(ZR_ZRCTL_PATH, {"--port", rig.endpoint->path(), "--addr", "E5", "identify"});
    EXPECT_EQ(id.exitCode, 0) << id.err;
}

TEST(ConfigCli, ProtectedWriteTakesThePasswordFromEnvironmentStdinOrRecordFile) {
    test::TempDir folder;
    const std::filesystem::path serialFolder = std::filesystem::path(folder.path()) / "123456";
    std::filesystem::create_directories(serialFolder);
    std::ofstream(serialFolder / "123456pass.txt", std::ios::binary) << kPassword;
    const struct {
        const char* name;
        std::vector<std::string> options;
        ProgramInput input;
    } ways[] = {
        {"environment", {}, {"", {{"ZRCTL_PASSWORD", kPassword}}}},
        {"standard input", {"--password-stdin"}, {std::string(kPassword) + "\n", {}}},
        {"record file", {"--password-folder", folder.path()}, {}},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        SimRig rig(protectedFuel(2), {.openPort = false});
        std::vector<std::string> args{"config", "write", "Period_Off=9"};
        args.insert(args.end(), way.options.begin(), way.options.end());
        const auto r = zrctl(rig, args, way.input);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(config::decodeFuelConfig(deviceBlock(rig, 28))->periodOff, 9);
        EXPECT_FALSE(has(r.out + r.err, kPassword));
    }
    SimRig rig(protectedFuel(1), {.openPort = false});
    const auto before = deviceBlock(rig, 28);
    const auto refused = zrctl(rig, {"config", "write", "Period_Off=9"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(has(refused.err, "Enter the password on the Protection tab"));
    EXPECT_EQ(deviceBlock(rig, 28), before);
}

TEST(ProtectCli, SetRequestResetAndRemove) {
    SimRig rig(test::setupFor(64), {.openPort = false});
    test::TempDir folder;
    const auto set = zrctl(rig, {"protect", "set", "2", "-", "--password-folder", folder.path()},
                           {std::string(kPassword) + "\n", {}});
    ASSERT_EQ(set.exitCode, 0) << set.err;
    EXPECT_TRUE(has(set.err, "Protection enabled"));
    EXPECT_EQ(protection::readRecordFile(folder.path(), 123456), kPassword);
    EXPECT_EQ(zrctl(rig, {"protect", "level"}).out, "level=2\n");

    const auto request = zrctl(rig, {"protect", "request"});
    ASSERT_EQ(request.exitCode, 0) << request.err;
    ASSERT_TRUE(has(request.out, "request="));
    const std::string key = request.out.substr(8, 32);
    // The maker's support computes the answer from the key alone.
    const auto support = runProgram(ZR_ZRSIM_PATH, {"--response-key", key});
    ASSERT_EQ(support.exitCode, 0);
    const std::string answer = support.out.substr(0, 32);

    const auto wrongKey = zrctl(rig, {"protect", "reset", std::string(32, '0')});
    EXPECT_EQ(wrongKey.exitCode, 1);
    EXPECT_TRUE(has(wrongKey.err, "Invalid hash"));
    const auto reset = zrctl(rig, {"protect", "reset", answer});
    EXPECT_EQ(reset.exitCode, 0) << reset.err;
    EXPECT_TRUE(has(reset.err, "Protection removed by hash"));
    EXPECT_EQ(zrctl(rig, {"protect", "level"}).out, "level=0\n");

    ASSERT_EQ(zrctl(rig, {"protect", "set", "1"}, {"", {{"ZRCTL_PASSWORD", kPassword}}}).exitCode,
              0);
    const auto wrong = zrctl(rig, {"protect", "remove", "Wrong123"});
    EXPECT_EQ(wrong.exitCode, 1);
    EXPECT_TRUE(has(wrong.err, "Invalid password"));
    const auto removed = zrctl(rig, {"protect", "remove", kPassword});
    EXPECT_EQ(removed.exitCode, 0) << removed.err;
    EXPECT_FALSE(has(removed.out + removed.err + set.out + set.err, kPassword));
}

TEST(ProtectCli, SetWhosePasswordCannotBeRecordedFailsAfterChangingTheDevice) {
    SimRig rig(test::setupFor(64), {.openPort = false});
    test::TempDir dir;
    const auto notAFolder = std::filesystem::path(dir.path()) / "passwords";
    std::ofstream(notAFolder) << "a file";
    const auto set = zrctl(rig, {"protect", "set", "2", "--password-folder", notAFolder.string()},
                           {"", {{"ZRCTL_PASSWORD", kPassword}}});
    EXPECT_EQ(set.exitCode, 1) << set.err;
    EXPECT_TRUE(has(set.err, "Protection enabled")) << set.err;
    EXPECT_TRUE(has(set.err, "The password was set on the device but not recorded in " +
                                 (notAFolder / "123456" / "123456pass.txt").string()))
        << set.err;
    EXPECT_TRUE(has(set.err, "The device is protected now; keep the password yourself")) << set.err;
    EXPECT_FALSE(has(set.out + set.err, kPassword));
    EXPECT_EQ(zrctl(rig, {"protect", "level"}).out, "level=2\n");
}

TEST(ProtectCli, RefusesDevicesWithoutProtectionAndBadArguments) {
    SimRig reader(test::setupFor(52), {.openPort = false});
    const auto r = zrctl(reader, {"protect", "level"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(has(r.err, "The device has no protection"));
    SimRig fuel(test::setupFor(53), {.openPort = false});
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"protect", "set", "3", kPassword},
          {"protect", "set", "1", "short"},
          {"protect", "set", "1", "with space"},
          {"protect"},
          {"protect", "reset"}})
        EXPECT_EQ(zrctl(fuel, bad).exitCode, 2) << bad.back();
    EXPECT_EQ(fuel.device.answerCount(), 0);
}

TEST(IdCli, WritesAndReadsSixtyFourCharacters) {
    SimRig rig(test::setupFor(53), {.openPort = false});
    const std::string text(64, 'Z');
    const auto w = zrctl(rig, {"id", "write", text});
    EXPECT_EQ(w.exitCode, 0) << w.err;
    EXPECT_TRUE(has(w.err, "Identifier written"));
    EXPECT_EQ(zrctl(rig, {"id", "read"}).out, "id=" + text + "\n");
    EXPECT_EQ(zrctl(rig, {"id", "write", text + "Z"}).exitCode, 2);

    SimRig reader(test::setupFor(52), {.openPort = false});
    const auto onReader = zrctl(reader, {"id", "write", "x"});
    EXPECT_EQ(onReader.exitCode, 1);
    EXPECT_TRUE(has(onReader.err, "Only fuelling controllers hold an identifier"));
}

// "--" ends the options: a text that starts with "-" is the identifier, and an option
// name after "--" is a value too.
TEST(IdCli, TextsAfterTheEndOfOptionsAreOperands) {
    SimRig rig(test::setupFor(53), {.openPort = false});
    for (const std::string text : {"-Колонка-7", "--password-stdin"}) {
        const auto w = zrctl(rig, {"id", "write", "--", text});
        EXPECT_EQ(w.exitCode, 0) << text << w.err;
        EXPECT_EQ(zrctl(rig, {"id", "read", "--"}).out, "id=" + text + "\n");
    }
    EXPECT_EQ(zrctl(rig, {"id", "write", "--", "a", "b"}).exitCode, 2);
}

// A device that answers a write but keeps part of the block: the fields it kept are named
// and the write fails.
TEST(ConfigCli, WriteNamesTheFieldsTheDeviceDidNotTake) {
    SimRig rig(test::setupFor(53), {.openPort = false});
    rig.device.faults().ignoreWritesFirst = 0x3C;
    rig.device.faults().ignoreWritesCount = 2;
    const auto r = zrctl(rig, {"config", "write", "Coeff_I_L=250.5", "Period_Off=30"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(has(r.err, "Configuration: not taken by the device: Conversion factor, imp/L\n"))
        << r.err;
    EXPECT_FALSE(has(r.err, "Configuration written")) << r.err;
    const auto block = config::decodeConfig(config::BlockLayout::Fuel,
                                            deviceBlock(rig, config::kFuelBlockBytes));
    EXPECT_EQ(std::get<config::FuelConfig>(*block).periodOff, 30);
    EXPECT_EQ(std::get<config::FuelConfig>(*block).conversionFactor, 1.0f);
}

TEST(ConfigCli, ZrsimIgnoresTheWritesOfTheRegistersItIsToldTo) {
    using namespace std::chrono_literals;
    test::TempDir dir;
    const std::string link = dir.file("vure");
    test::ChildProcess device(ZR_ZRSIM_PATH, {"--type", "53", "--addr", "F0", "--ignore-writes",
                                              "3E:2", "--link", link});
    ASSERT_TRUE(device.waitForPath(link, 5s)) << device.output();
    const auto r = runProgram(ZR_ZRCTL_PATH, {"--port", link, "--lang", "ru", "config", "write",
                                              "LitrsKlapan=0.5"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(has(r.err, "Конфигурация - не принято прибором: Отсечка клапана, л\n")) << r.err;
}

TEST(ClockCli, SetsTheFuelControllerClock) {
    SimRig rig(test::setupFor(64), {.openPort = false});
    const auto r = zrctl(rig, {"clock", "set"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(has(r.err, "Time has been set"));
}

}  // namespace
}  // namespace zr::cli
