// zrctl backup, restore, provision and diff against simulated devices and lines of them;
// the JSON they print is parsed back, not compared as text.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/fleet/BackupFiles.h"
#include "core/platform/AtomicFile.h"
#include "support/RunProgram.h"
#include "support/SimRig.h"
#include "support/TempDir.h"

namespace zr::cli {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::ProgramInput;
using test::ProgramResult;
using test::runProgram;
using test::SimRig;

// Given to the simulated device and, through the environment, to the program, then searched for in
// both output streams. One constant keeps these uses in step.
constexpr const char* kPassword = "Hidden42";

// The port and language go before the caller's arguments, so a test can add options such as
// --addr, or a second --lang. No address is set here: each test picks its own, or leaves it to the
// program.
ProgramResult zrctl(const std::string& port, std::vector<std::string> rest,
                    const ProgramInput& input = {}) {
    std::vector<std::string> args{"--port", port, "--lang", "en"};
    args.insert(args.end(), rest.begin(), rest.end());
    return runProgram(ZR_ZRCTL_PATH, args, input);
}

// Takes the port path from the rig, for tests with one line. A test with two rigs calls the
// overload above with a path.
ProgramResult zrctl(SimRig& rig, std::vector<std::string> rest, const ProgramInput& input = {}) {
    return zrctl(rig.endpoint->path(), std::move(rest), input);
}

// Exceptions are off, so malformed text gives a discarded value and a failure that shows the text,
// instead of a throw without it. The test goes on after that; a later at() on the discarded value
// throws, which also fails the test.
json parsed(const std::string& text) {
    json doc = json::parse(text, nullptr, false);
    EXPECT_FALSE(doc.is_discarded()) << text;
    return doc;
}

// JSON Lines: one object per line.
std::vector<json> lines(const std::string& text) {
    std::vector<json> docs;
    std::istringstream in(text);
    // A final newline adds no extra line, but a blank line in the middle would be parsed and fail,
    // so the program may print none.
    for (std::string line; std::getline(in, line);) docs.push_back(parsed(line));
    return docs;
}

// The device lines of a run by address, and its summary.
struct FleetRun {
    // The key is the port, one space and the address, since two lines can hold the same address. A
    // second object with the same key replaces the first, so size() counts distinct devices, not
    // printed lines.
    std::map<std::string, json> devices;
    // Stays null until a summary line is met; runOf relies on that.
    json summary;
};
// Each object whose kind is not "summary" is taken for a device and must have port and address, or
// at() throws.
FleetRun runOf(const ProgramResult& r) {
    FleetRun run;
    for (const json& j : lines(r.out)) {
        if (j.at("kind") == "summary")
            run.summary = j;
        else
            run.devices[j.at("port").get<std::string>() + " " +
                        j.at("address").get<std::string>()] = j;
    }
    // Catches a run that stopped before its summary, which the device lines alone would not show.
    EXPECT_FALSE(run.summary.is_null()) << r.out;
    return run;
}

// Keeps the order of the printed array, so comparing the result with a vector checks the order
// too. Differences in the identifier or the cards are not in "config" and have to be checked
// apart.
std::vector<std::string> names(const json& differences) {
    std::vector<std::string> n;
    for (const json& f : differences.at("config")) n.push_back(f.at("name"));
    return n;
}

// Starts from the common setup of the type and replaces the address and serial. Devices on one
// line need different addresses, and the serial also fixes the backup folder's name: type 53 with
// serial 654321 is saved in 53-00654321.
sim::DeviceSetup at(std::uint8_t type, std::uint8_t address, std::uint32_t serial) {
    auto setup = test::setupFor(type);
    setup.address = address;
    setup.serial = serial;
    return setup;
}

// ASSERT_TRUE leaves only this helper, not the test that called it: after a failed write the test
// is marked failed but runs on.
void write(const std::string& path, const std::string& text) {
    ASSERT_TRUE(platform::writeFileAtomically(path, text));
}

// The steps depend on each other: the backup has to be taken after the first profile and before
// the second, so that the diff has something to show and the restore something to put back.
TEST(FleetCli, BackupChangeRestoreThenTheDiffIsEmpty) {
    // The program under test opens the port itself, so the rig is told not to.
    SimRig rig(at(53, 0xD0, 654321), {.openPort = false});
    test::TempDir dir;
    // Two cards in two number formats: 5bb920 in hexadecimal is 6011168, and 1234 is decimal.
    write(dir.file("cards.csv"),
          "Status;Type;Name;Card number;Format;Category;Mode;Limit\r\n"
          "Allowed;Card;Ivanov;5bb920;Hexadecimal;Driver;One-time;100\r\n"
          "Blocked;Key fob;Petrov;1234;Decimal;Fueller;Per day;0\r\n");
    // CardList gives a bare file name, and the list is written beside the profile that names it.
    // The comment line and the non-ASCII identifier are part of what the profile reader has to
    // accept.
    write(dir.file("standard.txt"),
          "# our station\nDevMode=3\nPeriod_Off=30\nUserString=Колонка 1\nCardList=cards.csv\n");
    const auto set = zrctl(rig, {"--addr", "D0", "--json", "provision", dir.file("standard.txt")});
    ASSERT_EQ(set.exitCode, 0) << set.err;
    const FleetRun setRun = runOf(set);
    EXPECT_EQ(setRun.devices.begin()->second.at("outcome"), "verified");

    const std::string out = dir.file("backups");
    const auto b = zrctl(rig, {"--addr", "D0", "--json", "backup", "--out", out});
    ASSERT_EQ(b.exitCode, 0) << b.err;
    const FleetRun backup = runOf(b);
    // The test takes the first map entry for the device, which is only sound when there is exactly
    // one; begin() of an empty map must not be dereferenced.
    ASSERT_EQ(backup.devices.size(), 1u);
    const json& device = backup.devices.begin()->second;
    EXPECT_EQ(device.at("outcome"), "complete");
    EXPECT_EQ(device.at("device").at("serial"), 654321);
    const std::string folder = device.at("folder");
    // Type, a dash, and the serial padded with zeros to eight digits.
    EXPECT_EQ(fs::path(folder).filename(), "53-00654321");
    // JSON arrays compare in order, so this fixes the sequence as well as the set. manifest.json
    // is not listed among the files, here or in the manifest itself, hence the count of six below.
    EXPECT_EQ(device.at("files"), json({"config.json", "identifier.txt", "protection.json",
                                        "CardListVURE.csv", "LogList.txt", "LogList.csv"}));
    EXPECT_EQ(backup.summary.at("done"), 1);
    // If the file cannot be read the text stays empty, and parsed() reports that as a failure, so
    // the read needs no check of its own.
    const json manifest = parsed([&] {
        std::string text;
        platform::readWholeFile(fs::path(folder) / "manifest.json", text);
        return text;
    }());
    EXPECT_EQ(manifest.at("complete"), true);
    EXPECT_EQ(manifest.at("line").at("address"), "D0");
    EXPECT_EQ(manifest.at("files").size(), 6u);

    // The form diff takes for a live device: "dev:", the port, "@" and the address. The address is
    // part of the operand, so diff is run without --addr.
    const std::string device_ = "dev:" + rig.endpoint->path() + "@D0";
    // diff answers through its exit code: 0 for no differences, 1 for some, and 2 when its
    // operands cannot be used.
    EXPECT_EQ(zrctl(rig, {"diff", folder, device_}).exitCode, 0);

    write(dir.file("other.txt"),
          "DevMode=1\nCardFormat=0\nUserString=Колонка 2\nCardList=none.csv\n");
    write(dir.file("none.csv"), "Status;Type;Name;Card number;Format;Category;Mode;Limit\r\n");
    // Fields the profile doesn't name keep their values. Period_Off was set to 30 by the first
    // profile and is absent from this one, and the diff below doesn't list it.
    ASSERT_EQ(zrctl(rig, {"--addr", "D0", "provision", dir.file("other.txt")}).exitCode, 0);
    const auto changed = zrctl(rig, {"--json", "diff", folder, device_});
    EXPECT_EQ(changed.exitCode, 1) << changed.err;
    const json d = parsed(changed.out);
    EXPECT_EQ(d.at("equal"), false);
    // The sides follow the order of the operands: a is the first, here the folder, and b the
    // second. Swapping them would turn "removed" cards into added ones.
    EXPECT_EQ(d.at("a").at("kind"), "backup");
    EXPECT_EQ(d.at("b").at("kind"), "device");
    const json& diff = d.at("differences");
    // CardFormat is listed although the first profile never set it: the device had another value
    // than 0 there, and the backup holds all of the configuration, not just the provisioned
    // fields.
    EXPECT_EQ(names(diff), (std::vector<std::string>{"DevMode", "CardFormat"}));
    // Entry 0 is DevMode, and side a is the backup, so this is the text for the 3 that the first
    // profile wrote.
    EXPECT_EQ(diff.at("config")[0].at("a"), "Any card");
    EXPECT_EQ(diff.at("identifier").at("b"), "Колонка 2");
    // The second list has a header and no rows, so provisioning it emptied the device's list and
    // both cards count as removed. 1234 comes first although the CSV named 5bb920 before it; as a
    // number it is the smaller.
    EXPECT_EQ(diff.at("cards").at("removed").size(), 2u);
    // The device keeps its list without names: cards are told by their numbers.
    EXPECT_EQ(diff.at("cards").at("removed")[0].at("number_text"), "1234");

    const auto restored = zrctl(rig, {"--addr", "D0", "--json", "restore", folder});
    ASSERT_EQ(restored.exitCode, 0) << restored.err;
    const FleetRun restoredRun = runOf(restored);
    const json& r = restoredRun.devices.begin()->second;
    EXPECT_EQ(r.at("outcome"), "verified");
    // Just these three parts are written back. The protection settings and the event log are in
    // the folder too, but are not in this list.
    EXPECT_EQ(r.at("written"), json({"config", "identifier", "cards"}));
    // "remaining" is what still differs after the write, so an equal result means the restore was
    // checked against the device.
    EXPECT_EQ(r.at("remaining").at("equal"), true);
    // A separate run, without --json, confirms the restore independently of what restore said
    // about itself, and covers the plain text form of the result.
    const auto same = zrctl(rig, {"diff", folder, device_});
    EXPECT_EQ(same.exitCode, 0) << same.out << same.err;
    EXPECT_NE(same.out.find("differences=0\n"), std::string::npos);
}

// Types 63 and 72 are readers and 53 is a fuelling controller, so a profile with reader fields
// suits two of the three devices.
TEST(FleetCli, AMixedLineIsProvisionedFamilyByFamilyAndTheOthersAreNamed) {
    SimRig line({at(63, 0xF0, 11), at(53, 0xD0, 22), at(72, 0xF1, 33)}, {.openPort = false});
    test::TempDir dir;
    write(dir.file("readers.txt"), "ModeOK1=5\nEnableAck=1\n");
    const auto r = zrctl(line, {"--json", "provision", dir.file("readers.txt"), "--scan"});
    // A skipped device is not a failure: the run still ends with 0.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const FleetRun run = runOf(r);
    const std::string port = line.endpoint->path();
    // The skipped device gets a line of its own as well, so nothing found by the scan goes
    // unmentioned.
    ASSERT_EQ(run.devices.size(), 3u) << r.out;
    const json& fuel = run.devices.at(port + " D0");
    EXPECT_EQ(fuel.at("outcome"), "skipped");
    EXPECT_NE(fuel.at("message").get<std::string>().find("card readers"), std::string::npos);
    // The leading space belongs to the key, which is the port, a space and the address.
    for (const char* reader : {" F0", " F1"}) {
        EXPECT_EQ(run.devices.at(port + reader).at("outcome"), "verified");
        // The plan lists the fields that would change, in this order, and the same two for both
        // reader types.
        EXPECT_EQ(names(run.devices.at(port + reader).at("planned")),
                  (std::vector<std::string>{"ModeOK1", "EnableAck"}));
    }
    EXPECT_EQ(run.summary.at("skipped"), 1);
    EXPECT_NE(r.err.find("the profile is for another family of devices"), std::string::npos);

    // Known addresses: one that nobody answers fails and is named, the rest are saved.
    const auto b = zrctl(
        line, {"--json", "backup", "--no-log", "--out", dir.file("b"), "--addrs", "F0,D0,F5"});
    // One address without an answer makes the exit code 1, though the other two backups are
    // complete and stay on disk.
    EXPECT_EQ(b.exitCode, 1);
    const FleetRun backup = runOf(b);
    EXPECT_EQ(backup.devices.at(port + " F0").at("outcome"), "complete");
    EXPECT_EQ(backup.devices.at(port + " D0").at("outcome"), "complete");
    EXPECT_EQ(backup.devices.at(port + " F5").at("outcome"), "failed");
    // The key must be present and null: at() throws for a missing key, so leaving it out would
    // fail here too.
    EXPECT_EQ(backup.devices.at(port + " F5").at("device"), nullptr);
    EXPECT_NE(backup.devices.at(port + " F5").at("message").get<std::string>().find("address F5"),
              std::string::npos);
    EXPECT_TRUE(fs::exists(dir.file("b/63-00000011/manifest.json")));
    // A dry run prints what would change, and writes nothing.
    write(dir.file("fuel.txt"), "DevMode=4\n");
    const auto dry = zrctl(line, {"--addr", "D0", "provision", dir.file("fuel.txt"), "--dry-run"});
    EXPECT_EQ(dry.exitCode, 0) << dry.err;
    // Position 0 means the output starts with this line. The old value is the device's own, since
    // the reader profile skipped this device.
    EXPECT_EQ(dry.out.find(
                  "Fuel dispensing mode: Attendant only -> Detect fueling by pulses and pause\n"),
              0u)
        << dry.out;
    // The backup was made before the dry run, so a diff without differences proves that the dry
    // run left the device's DevMode alone.
    EXPECT_EQ(zrctl(line, {"diff", dir.file("b/53-00000022"), "dev:" + port + "@D0"}).exitCode, 0);
}

// The fault makes the device drop writes to its identifier while it still takes configuration, so
// one profile gives one part that is kept and one that is lost.
TEST(FleetCli, ADeviceThatIgnoresAWriteIsReportedWithTheFieldItKept) {
    SimRig rig(test::setupFor(64), {.openPort = false});
    rig.device.faults().ignoreWritesFirst = 0x7FBC;
    rig.device.faults().ignoreWritesCount = 32;
    test::TempDir dir;
    write(dir.file("p.txt"), "UserString=Колонка 5\nPeriod_Enable=45\n");
    const auto r = zrctl(rig, {"--json", "provision", dir.file("p.txt")});
    EXPECT_EQ(r.exitCode, 1);
    const FleetRun run = runOf(r);
    const json& device = run.devices.begin()->second;
    // The exchange itself went through, so the outcome is "differs" and not "failed"; the loss is
    // seen only by reading the device back.
    EXPECT_EQ(device.at("outcome"), "differs");
    EXPECT_TRUE(device.at("remaining").at("config").empty());
    // Side a is the value the profile asked for, not the one the device kept.
    EXPECT_EQ(device.at("remaining").at("identifier").at("a"), "Колонка 5");
    EXPECT_NE(r.err.find("Not taken by the device: Device identifier: \"Колонка 5\""),
              std::string::npos)
        << r.err;
}

TEST(FleetCli, ALinePulledHalfwayFailsItsDevicesWhileTheOtherLineFinishes) {
    // Both lines use the same addresses, so results can be told apart only by port. The four
    // serials differ, because both lines save into one directory and folders are named by type and
    // serial.
    SimRig first({at(63, 0xF0, 1), at(72, 0xF1, 2)}, {.openPort = false});
    SimRig second({at(63, 0xF0, 3), at(72, 0xF1, 4)}, {.openPort = false});
    // The adapter of the second line comes out in the middle of its first device, once
    // it is identified.
    second.device.faults().hangUpAfter = 4;
    test::TempDir dir;
    const std::string p1 = first.endpoint->path();
    const std::string p2 = second.endpoint->path();
    // The first port is given twice, by the helper's --port and in --ports. The totals of 2 done
    // and 2 failed show that it is still handled once.
    const auto r = zrctl(p1, {"--json", "backup", "--out", dir.path(), "--ports", p1 + "," + p2,
                              "--addrs", "F0,F1"});
    EXPECT_EQ(r.exitCode, 1);
    const FleetRun run = runOf(r);
    // The second line accounts for both its devices, including the one that was never reached.
    ASSERT_EQ(run.devices.size(), 4u) << r.out;
    EXPECT_EQ(run.devices.at(p1 + " F0").at("outcome"), "complete");
    EXPECT_EQ(run.devices.at(p1 + " F1").at("outcome"), "complete");
    // Makes sure that the fault really struck; otherwise the checks below would be about some
    // other failure.
    EXPECT_TRUE(second.endpoint->hungUp());
    for (const char* address : {" F0", " F1"}) {
        const json& d = run.devices.at(p2 + address);
        // The exact outcome is left open, since one device was interrupted and the other not
        // begun. The summary counts both as failed.
        EXPECT_NE(d.at("outcome"), "complete") << d;
        EXPECT_NE(d.at("message").get<std::string>().find("is gone"), std::string::npos) << d;
    }
    EXPECT_EQ(run.summary.at("done"), 2);
    EXPECT_EQ(run.summary.at("failed"), 2);
}

TEST(FleetCli, PasswordsStayOutOfEveryOutputAndTheirFileIsTheOwners) {
    auto setup = test::setupFor(53);
    setup.protectionLevel = 1;
    setup.password = kPassword;
    SimRig rig(setup, {.openPort = false});
    test::TempDir dir;
    ProgramInput input;
    // The password comes in through the environment, so it is not among the program's arguments.
    input.environment = {{"ZRCTL_PASSWORD", kPassword}};
    const auto r = zrctl(
        rig, {"--json", "backup", "--with-passwords", "--no-log", "--out", dir.path()}, input);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.find(kPassword), std::string::npos);
    EXPECT_EQ(r.err.find(kPassword), std::string::npos);
    // The folder name shows the serial that setupFor gives when a test sets none: 123456.
    const fs::path file = fs::path(dir.path()) / "53-00123456" / fleet::kPasswordFileName;
    // Masking with perms::all leaves the nine permission bits, which must be exactly read and
    // write for the owner. A missing file fails as well: its status has unknown permissions, and
    // all nine bits survive the mask.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST(FleetCli, BadInputIsRefusedWithItsReason) {
    SimRig rig(test::setupFor(63), {.openPort = false});
    test::TempDir dir;
    ASSERT_EQ(zrctl(rig, {"backup", "--no-log", "--out", dir.path()}).exitCode, 0);
    const std::string folder = dir.file("63-00123456");
    // A file changed after the backup is not written to a device.
    std::string config;
    ASSERT_TRUE(platform::readWholeFile(folder + "/config.json", config));
    // The searched text is 8 characters long, so this lands on the first character of the value.
    // Flipping its lowest bit turns, say, '4' into '5': the length stays the same and the JSON
    // still parses, so only a check of the content can notice.
    config[config.find("\"raw\": \"") + 8] ^= 1;
    write(folder + "/config.json", config);
    const auto tampered = zrctl(rig, {"restore", folder});
    EXPECT_EQ(tampered.exitCode, 1);
    EXPECT_NE(tampered.err.find("config.json: the file changed after the backup was made"),
              std::string::npos)
        << tampered.err;
    // A backup cut short before its last manifest is neither restored nor compared.
    const std::string cut = dir.file("cut");
    // A second backup, in its own directory, because the first was altered above and would be
    // refused for that reason.
    ASSERT_EQ(zrctl(rig, {"backup", "--no-log", "--out", cut}).exitCode, 0);
    const std::string cutFolder = cut + "/63-00123456";
    std::string manifest;
    ASSERT_TRUE(platform::readWholeFile(cutFolder + "/manifest.json", manifest));
    // 16 is the length of the text being replaced. If the manifest were laid out differently,
    // find() would return npos and replace() would throw, so the test can't pass with an unchanged
    // manifest.
    manifest.replace(manifest.find("\"complete\": true"), 16, "\"complete\": false");
    write(cutFolder + "/manifest.json", manifest);
    const std::string device = "dev:" + rig.endpoint->path() + "@F0";
    for (const auto& args : {std::vector<std::string>{"diff", cutFolder, device},
                             std::vector<std::string>{"restore", cutFolder}}) {
        const auto r = zrctl(rig, args);
        // Only a non-zero code is asked for, as the loop covers two commands; the message is what
        // must be the same.
        EXPECT_NE(r.exitCode, 0);
        EXPECT_NE(r.err.find("the backup was never finished"), std::string::npos) << r.err;
    }
    // These five end with 2: a missing operand, a device without port and address, a path that
    // doesn't exist, an address that isn't hexadecimal, and --speeds in a plain backup. Refused
    // content, as in the cases around them, ends with 1.
    EXPECT_EQ(zrctl(rig, {"diff", folder}).exitCode, 2);
    EXPECT_EQ(zrctl(rig, {"diff", folder, "dev:nowhere"}).exitCode, 2);
    EXPECT_EQ(zrctl(rig, {"diff", dir.file("missing"), folder}).exitCode, 2);
    EXPECT_EQ(zrctl(rig, {"backup", "--addrs", "F0,ZZ"}).exitCode, 2);
    EXPECT_EQ(zrctl(rig, {"backup", "--speeds", "9600"}).exitCode, 2);
    write(dir.file("p.txt"), "DevMode=1\nModeOK1=2\n");
    const auto mixed = zrctl(rig, {"provision", dir.file("p.txt")});
    EXPECT_EQ(mixed.exitCode, 1);
    EXPECT_NE(mixed.err.find("Profile, line 2: ModeOK1 is a field of the other family"),
              std::string::npos)
        << mixed.err;
}

TEST(FleetCli, AnExportedScriptDiffsAgainstTheDeviceItWasExportedFrom) {
    SimRig rig(test::setupFor(72), {.openPort = false});
    test::TempDir dir;
    write(dir.file("p.txt"), "ModeOK2=3\nValue_1_OK2=20\n");
    // Provisioning comes before the export, so the script holds these values and the diff that
    // follows must find none.
    ASSERT_EQ(zrctl(rig, {"provision", dir.file("p.txt")}).exitCode, 0);
    const std::string script = dir.file("ModbusCommandsVAZA.txt");
    const auto e = zrctl(rig, {"export", "--out", script});
    ASSERT_EQ(e.exitCode, 0) << e.err;
    const std::string device = "dev:" + rig.endpoint->path() + "@F0";
    const auto same = zrctl(rig, {"--json", "diff", script, device});
    EXPECT_EQ(same.exitCode, 0) << same.out << same.err;
    EXPECT_EQ(parsed(same.out).at("a").at("kind"), "script");

    write(dir.file("q.txt"), "Value_1_OK2=21\n");
    // Changes one field from 20 to 21 and leaves ModeOK2 at 3, so exactly one difference is
    // expected.
    ASSERT_EQ(zrctl(rig, {"provision", dir.file("q.txt")}).exitCode, 0);
    const auto other = zrctl(rig, {"--lang", "ru", "diff", script, device});
    EXPECT_EQ(other.exitCode, 1);
    // The match starts after the field's name, so it doesn't depend on the translated label. The
    // newlines here and below close the numbers: 21 can't match 210, nor 1 match 10.
    EXPECT_NE(other.out.find(": 20 -> 21\n"), std::string::npos) << other.out;
    EXPECT_NE(other.out.find("differences=1\n"), std::string::npos) << other.out;
}

TEST(FleetCli, TheReadingCommandsPrintJsonThatParsesBack) {
    SimRig line({at(53, 0xD0, 654321), at(63, 0xF0, 77)}, {.openPort = false});
    test::TempDir dir;
    write(dir.file("p.txt"), "CardList=cards.csv\nCoeff_I_L=2.5\n");
    write(dir.file("cards.csv"),
          "Status;Type;Name;Card number;Format;Category;Mode;Limit\r\n"
          "Allowed;Card;Ivanov;5bb920;Hexadecimal;Driver;One-time;100\r\n");
    // Only the device at D0 is provisioned; the reader at F0 is there for the scan at the end.
    ASSERT_EQ(zrctl(line, {"--addr", "D0", "provision", dir.file("p.txt")}).exitCode, 0);

    const json id = parsed(zrctl(line, {"--addr", "D0", "--json", "identify"}).out);
    EXPECT_EQ(id.at("type"), 53);
    EXPECT_EQ(id.at("serial"), 654321);
    EXPECT_EQ(id.at("version"), "DOZE-1.31");
    // The number form of the version text: 1.31 becomes 131.
    EXPECT_EQ(id.at("firmware"), 131);

    const json config = parsed(zrctl(line, {"--addr", "D0", "--json", "config", "read"}).out);
    EXPECT_EQ(config.at("layout"), "fuel");
    // A fractional field is printed as text with five decimals, so 2.5 comes back as "2.50000".
    EXPECT_EQ(config.at("fields").at("Coeff_I_L"), "2.50000");
    EXPECT_EQ(config.at("raw").get<std::string>().size(), 56u);

    const json cards = parsed(zrctl(line, {"--addr", "D0", "--json", "cards", "read"}).out);
    EXPECT_EQ(cards.at("count"), 1);
    // No output file was asked for, and the key is still printed, as null.
    EXPECT_EQ(cards.at("file"), nullptr);
    // The number is given twice: as a plain integer, 6011168, and as text in the format the card
    // was entered in.
    EXPECT_EQ(cards.at("cards")[0].at("number"), 0x5bb920);
    EXPECT_EQ(cards.at("cards")[0].at("number_text"), "5bb920");
    EXPECT_EQ(cards.at("cards")[0].at("limit"), 100);

    const auto log =
        zrctl(line, {"--addr", "D0", "--json", "log", "read", "--csv", dir.file("l.csv")});
    ASSERT_EQ(log.exitCode, 0) << log.err;
    const json events = parsed(log.out);
    EXPECT_EQ(events.at("complete"), true);
    EXPECT_GT(events.at("records").get<int>(), 0);
    EXPECT_EQ(events.at("unread"), 0);

    // One speed and one format leave three addresses to try: D0, D1 and F0. Nobody answers at D1,
    // and that prints no line.
    const auto scan = zrctl(
        line, {"--json", "scan", "--addrs", "D0-D1,F0", "--speeds", "19200", "--formats", "8N1"});
    ASSERT_EQ(scan.exitCode, 0) << scan.err;
    const auto found = lines(scan.out);
    ASSERT_EQ(found.size(), 3u) << scan.out;
    // Devices come in the order of the address list and the summary comes last, so fixed indexes
    // can be used.
    EXPECT_EQ(found[0].at("address"), "D0");
    EXPECT_EQ(found[0].at("serial"), 654321);
    EXPECT_EQ(found[1].at("type"), 63);
    EXPECT_EQ(found[2].at("kind"), "summary");
    EXPECT_EQ(found[2].at("devices"), 2);
}

}  // namespace
}  // namespace zr::cli
