// zrctl decode, export and script run: the decoder's text as the window shows it, the
// export from given values and from a simulated device, a script sent to a device, and
// a second device set up like the first from the first one's export.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/cards/CardList.h"
#include "core/cards/CardListHeader.h"
#include "core/cards/CardTransfer.h"
#include "core/config/DeviceConfig.h"
#include "core/link/DeviceType.h"
#include "core/platform/AtomicFile.h"
#include "core/platform/Cp1251.h"
#include "core/platform/HexText.h"
#include "core/scripts/ScriptExport.h"
#include "core/protection/PasswordFiles.h"
#include "core/config/UserString.h"
#include "sim/CardMemory.h"
#include "support/LanguageScope.h"
#include "support/RunProgram.h"
#include "support/SampleCards.h"
#include "support/SimRig.h"
#include "support/TempDir.h"

namespace zr::cli {
namespace {

using test::runProgram;
using test::SimRig;

// The language goes in front of the caller's arguments, and a later --lang overrides it; the
// Russian decoding below relies on that.
test::ProgramResult zrctl(std::vector<std::string> args, const test::ProgramInput& input = {}) {
    args.insert(args.begin(), {"--lang", "en"});
    return runProgram(ZR_ZRCTL_PATH, args, input);
}

// Adds the port of the rig and address F0, then hands over to the overload above, so these runs
// are in English too.
test::ProgramResult zrctl(const SimRig& rig, std::vector<std::string> rest) {
    std::vector<std::string> args{"--port", rig.endpoint->path(), "--addr", "F0"};
    args.insert(args.end(), rest.begin(), rest.end());
    return zrctl(args);
}

std::string readText(const std::string& path) {
    std::string bytes;
    platform::readWholeFile(path, bytes);
    return bytes;
}

// Splits at CR LF and drops whatever follows the last one: "a\r\nb\r\nc" gives "a" and "b". A file
// written with bare LF would give no lines at all.
std::vector<std::string> linesOf(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(bytes.substr(start, end - start));
    return lines;
}

// The count is in 16-bit registers, while the result is in bytes with the high one first: 14
// registers give 28 bytes.
std::vector<std::uint8_t> memory(SimRig& rig, std::uint16_t reg, std::uint16_t count) {
    return rig.device.withMemory([&](sim::RegisterMemory& m) { return m.bytes(reg, count); });
}

TEST(ScriptsCli, DecodePrintsWhatTheWindowShows) {
    // The data 0b01 holds the address in its low byte, 01, while the speed and the format come
    // from the high byte, 0b.
    auto r = zrctl({"decode", "--family", "reader", "MODBUSOUT=f0,33,2,400,0b01;"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out,
              "Write command at address f0\r\n"
              "RS485 interface:\r\n"
              " - Address (hex) =  1\r\n"
              " - Baud rate, bit/s = 57600\r\n"
              " - Format = 8-N-2 (no parity, 2 stops)\r\n");
    // Without a family there is no table to explain register 33, so only the line naming the
    // command and the address is left.
    r = zrctl({"decode", "--family", "none", "MODBUSOUT=f0,33,2,400,0b01;"});
    EXPECT_EQ(r.out, "Write command at address f0\r\n");
    r = zrctl({"--lang", "ru", "decode", "--family", "controller", "MODBUSIN=F0,0050,2,0001;"});
    EXPECT_EQ(r.out,
              "Команда чтения по адресу F0\r\nУровень защиты = 1 (защита записи настроек)\r\n");
    // A refused line prints its message and fails.
    r = zrctl({"decode", "MODBUSIN=F0,50,2;"});
    // The line has no data field. That is how a script asks for a reading, but the decoder
    // explains the values a reading brought, as in the line with 0001 above.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "Invalid format !!!\r\n");
    // An unknown family and a missing line are faults of the command line and give 2, while a line
    // the decoder cannot read gives 1.
    EXPECT_EQ(zrctl({"decode", "--family", "fuel", "MODBUSIN=F0,50,2;"}).exitCode, 2);
    EXPECT_EQ(zrctl({"decode"}).exitCode, 2);
}

TEST(ScriptsCli, ExportFromGivenValuesMatchesTheWindowsExport) {
    test::TempDir dir;
    const std::string out = dir.file("ModbusCommandsDOZE.txt");
    // Fuel order 5 and the rest as a controller starts, at address FF: moved into range.
    config::FuelConfig block;
    block.fuelOrder = 5;
    // FF is outside the range of the family, so the exported commands must use F9 and the program
    // must say so.
    block.port.address = 0xFF;
    const std::string raw = platform::toHex(config::encodeConfig(block));
    // "--password -" takes the password from standard input. The line end sent with it must not
    // become part of the password: the expected export below is made with the eight characters
    // alone.
    const auto r = zrctl({"export", "--family", "controller", "--config-raw", raw, "--id", "ABC",
                          "--level", "2", "--password", "-", "--out", out},
                         {.standardInput = "Ab3dEf7h\n"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "file=" + out + "\naddress=F9\ncards=0\n");
    EXPECT_NE(r.err.find("outside the family's range; the commands use F9"), std::string::npos)
        << r.err;

    // The same export is made here through the library from the same values. The address stays FF,
    // so the library has to move it to F9 just as the program did.
    scripts::ScriptExportInput in;
    in.typeCode = link::kTypeDoze;
    in.block = block;
    in.addressField = "FF";
    in.identifier = "ABC";
    in.levelItem = 2;
    in.password = "Ab3dEf7h";
    {
        // The export contains remarks in the current language. The program ran in English, so this
        // process must be in English as well for the bytes to match; the scope ends with the
        // block.
        test::LanguageScope english(app::Language::English);
        EXPECT_EQ(readText(out), scripts::exportScript(in)->bytes);
    }
    // The file carries the password: nobody else may read it.
    EXPECT_EQ(std::filesystem::status(out).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// The file written is named by its whole path, however it was given.
TEST(ScriptsCli, ExportNamesTheFileByItsWholePath) {
    test::TempDir dir;
    const auto r = zrctl({"export", "--family", "reader", "--out", "ModbusCommandsVAZA.txt"},
                         {.workingDirectory = dir.path()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The path is resolved first because the temporary folder may be reached through a symbolic
    // link, and the program prints the resolved path of its working directory.
    const std::string full =
        (std::filesystem::canonical(dir.path()) / "ModbusCommandsVAZA.txt").string();
    EXPECT_TRUE(r.out.starts_with("file=" + full + "\n")) << r.out;
    EXPECT_FALSE(readText(full).empty());
}

TEST(ScriptsCli, ExportWithCardsAndTheRefusals) {
    test::TempDir dir;
    const std::string list = dir.file("list.txt");
    // Two lines of name, second field and card number in hexadecimal; the second number has fewer
    // digits than the first, and both must count as cards.
    std::ofstream(list) << "a;x;5bb920\nb;x;abc\n";
    const std::string out = dir.file("reader.txt");
    auto r = zrctl({"export", "--family", "reader", "--cards", list, "--names", "--out", out});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "file=" + out + "\naddress=F0\ncards=2\n");
    const auto lines = linesOf(readText(out));
    EXPECT_EQ(lines.front(), "//--- All configuration registers");
    // --names goes with the value 1 in register 2c; the function furnish below sets the same
    // register for a device whose records carry surnames.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "MODBUSOUT=f0,2c,2,400,0001;"), lines.end());
    // The last line is a template: XXXX stands in place of a register address, so it cannot be
    // sent as it is, and "script run" leaves it out.
    EXPECT_TRUE(lines.back().starts_with("MODBUSOUT=f0,XXXX,64,5000,")) << lines.back();

    // A level without a password of 8 characters leaves those commands out, and says so.
    r = zrctl({"export", "--family", "controller", "--level", "1", "--out", out},
              {.environment = {{"ZRCTL_PASSWORD", "short"}}});
    // "short" has five characters where eight are needed. The export still succeeds and only
    // warns, because the remaining commands are usable without the password.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("No 8-character password"), std::string::npos) << r.err;

    // A reader takes neither --id nor --level, and level 3 is not among those a controller
    // accepts. "0011" is 2 bytes where the block of a controller has 28, and 65 characters are one
    // more than the 64 bytes that the 32 registers of the identifier hold.
    const std::vector<std::vector<std::string>> usage{
        {"export", "--family", "reader"},
        {"export", "--out", out},
        {"export", "--family", "reader", "--id", "x", "--out", out},
        {"export", "--family", "reader", "--level", "1", "--out", out},
        {"export", "--family", "controller", "--level", "3", "--out", out},
        {"export", "--family", "controller", "--config-raw", "0011", "--out", out},
        {"export", "--family", "controller", "--id", std::string(65, 'x'), "--out", out},
    };
    for (const auto& args : usage) EXPECT_EQ(zrctl(args).exitCode, 2) << args.back();
    // A card list that does not exist is found only when it is opened, so this gives 1 and not 2.
    EXPECT_EQ(zrctl({"export", "--family", "reader", "--cards", dir.file("none.csv"), "--out", out})
                  .exitCode,
              1);
}

// A controller with a configuration, an identifier and a card list with surnames.
void furnish(SimRig& rig, const cards::CardList& list) {
    config::FuelConfig block;
    block.port.address = 0xF0;
    block.fuelOrder = 3;
    block.periodOff = 45;
    block.timeOffset = 5;
    block.conversionFactor = 12.5f;
    // The preparation takes a list it may change, so it works on a copy and the caller's list
    // keeps its order.
    const auto images = [&] {
        cards::CardList sorted = list;
        return cards::prepareCardImages(sorted, true);
    }();
    std::vector<std::uint8_t> records;
    for (const auto& image : images) records.insert(records.end(), image.begin(), image.end());
    // The records are laid end to end from index 0, 32 bytes each, in the order the preparation
    // returned them.
    rig.device.cardMemory()->setRecords(false, 0, records, 32);
    // The header gets its count from the list and its checksum from the same images that were
    // stored as records, so header and records agree. A change to one without the other would give
    // the device an inconsistent list.
    rig.device.withMemory([&](sim::RegisterMemory& m) {
        m.setBytes(0x32, config::encodeConfig(block));
        m.setBytes(config::kRegUserString, config::encodeUserString("Колонка 7"));
        m.setWord(0x2C, 1);
        m.setBytes(cards::kCurrentList.header,
                   cards::encodeCardListHeader({1700000000, static_cast<std::uint16_t>(list.size()),
                                                cards::cardListChecksum(images, 32)}));
    });
}

TEST(ScriptsCli, ASecondDeviceSetUpLikeTheFirstFromItsExport) {
    test::TempDir dir;
    SimRig first(test::setupFor(link::kTypeDoze), {.openPort = false});
    SimRig second(test::setupFor(link::kTypeDoze), {.openPort = false});
    cards::CardList list = test::sampleFuelCards();
    // Nine generated drivers, numbered 90000 to 90008, bring the sample cards to the twelve that
    // the export and the final reading report.
    for (int i = 0; i < 9; ++i)
        list.push_back({.name = "Driver " + std::to_string(i), .number = 90000u + i, .format = 0});
    furnish(first, list);

    const std::string script = dir.file("ModbusCommandsDOZE.txt");
    // No family, settings or card list are given: everything in the script has to come from the
    // first device.
    const auto e = zrctl(first, {"export", "--out", script});
    ASSERT_EQ(e.exitCode, 0) << e.err;
    EXPECT_EQ(e.out, "file=" + script + "\naddress=F0\ncards=12\n");

    // A fresh device holds something else.
    ASSERT_NE(memory(second, 0x32, 14), memory(first, 0x32, 14));
    // If the two devices already agreed here, the equalities after the script would prove nothing
    // about it.
    ASSERT_NE(memory(second, config::kRegUserString, 32),
              memory(first, config::kRegUserString, 32));
    const auto run = zrctl(second, {"script", "run", script});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The script comes straight from the export, unedited, so its template line is still there and
    // must be skipped with a notice instead of stopping the run.
    EXPECT_NE(run.err.find("the template with register XXXX is left out"), std::string::npos);
    // The two reads of the script show what the second device holds then.
    EXPECT_NE(run.out.find("MODBUSIN=F0,0050,2,0000;\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("MODBUSIN=F0,7FBC,64,"), std::string::npos) << run.out;

    const std::uint16_t header = cards::kCurrentList.header;
    // These comparisons look directly into the simulated memories, so a mistake the program made
    // alike in writing and in reading would still show.
    EXPECT_EQ(memory(second, 0x32, 14), memory(first, 0x32, 14));
    EXPECT_EQ(memory(second, config::kRegUserString, 32),
              memory(first, config::kRegUserString, 32));
    EXPECT_EQ(memory(second, 0x2C, 1), memory(first, 0x2C, 1));
    EXPECT_EQ(second.device.cardMemory()->records(false, 0, list.size(), 32),
              first.device.cardMemory()->records(false, 0, list.size(), 32));
    // Only the count and the checksum of the headers are compared; the first header value is left
    // out.
    const auto h1 = cards::decodeCardListHeader(memory(first, header, 4));
    const auto h2 = cards::decodeCardListHeader(memory(second, header, 4));
    EXPECT_EQ(h2->count, h1->count);
    EXPECT_EQ(h2->checksum, h1->checksum);

    // Read back through the program, the second device's list is the first one's.
    const auto back = zrctl(second, {"cards", "read", "--out", dir.file("back.csv")});
    ASSERT_EQ(back.exitCode, 0) << back.err;
    EXPECT_EQ(back.out, "cards=12\n");
    EXPECT_NE(back.err.find("Total cards read - 12"), std::string::npos) << back.err;
}

TEST(ScriptsCli, ExportFromAProtectedDeviceTakesTheRecordedPassword) {
    test::TempDir dir;
    auto setup = test::setupFor(link::kTypeDoze);
    // The device starts at level 2 with a password of its own, and the export is given neither of
    // them on the command line.
    setup.protectionLevel = 2;
    setup.password = "Secret12";
    SimRig rig(setup, {.openPort = false});
    app::NullLog quiet;
    // The password is recorded under the serial number of the simulated device, so the export can
    // find it in the folder once it knows which device it is talking to.
    ASSERT_EQ(protection::savePasswordFiles(dir.path(), setup.serial, "Secret12",
                                          std::chrono::system_clock::now(), quiet),
              protection::PasswordRecord::Recorded);
    const std::string out = dir.file("script.txt");
    const auto r = zrctl(rig, {"export", "--password-folder", dir.path(), "--out", out});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto lines = linesOf(readText(out));
    // "Secret12" as it travels; the level as the device has it.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "MODBUSOUT=f0,52,10,400,02005365637265743132;"),
              lines.end());
    // Both commands carry ten bytes but arrange them differently: the one for 52 has 02 00 before
    // the eight password characters, the one for 50 has the characters first and two zero bytes
    // after them.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "MODBUSOUT=f0,50,10,400,53656372657431320000;"),
              lines.end());
    // Without a password to be had the commands that need one are left out.
    const auto without = zrctl(rig, {"export", "--out", out});
    ASSERT_EQ(without.exitCode, 0) << without.err;
    EXPECT_NE(without.err.find("No 8-character password"), std::string::npos) << without.err;
    // The first export put a command for register 52 into this same file. Its absence shows that
    // the file was replaced and that the command was left out, not written with an empty password.
    EXPECT_EQ(readText(out).find(",52,10,"), std::string::npos);
}

TEST(ScriptsCli, ABadLineSendsNothingAndAFailureNamesItsLine) {
    test::TempDir dir;
    SimRig rig(test::setupFor(link::kTypeDoze), {.openPort = false});
    const std::string bad = dir.file("bad.txt");
    std::ofstream(bad) << "MODBUSOUT=f0,35,2,400,001e;\r\n// note\r\nMODBUSOUT=f0,36,2,400,01;\r\n";
    auto r = zrctl(rig, {"script", "run", bad});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("line 3: the data has 2 hexadecimal digits"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Nothing was sent"), std::string::npos);
    // The first line is correct and still was not sent: the whole file is checked before anything
    // goes to the device.
    EXPECT_EQ(rig.device.answerCount(), 0);

    const std::string failing = dir.file("failing.txt");
    // The second line addresses e1, where no device answers, so the run breaks off after its
    // time-out of 100 ms.
    std::ofstream(failing) << "MODBUSOUT=f0,35,2,400,001e;\r\nMODBUSOUT=e1,36,2,100,0001;\r\n"
                              "MODBUSOUT=f0,37,2,400,0002;\r\n";
    r = zrctl(rig, {"script", "run", failing});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("line 2: send error (no answer)"), std::string::npos) << r.err;
    // What was sent before the failure stays in the device: register 35 keeps 001e and is not put
    // back. The third line is never sent, so register 37 does not become 0002.
    EXPECT_EQ(memory(rig, 0x35, 1), (std::vector<std::uint8_t>{0x00, 0x1e}));
    EXPECT_NE(memory(rig, 0x37, 1), (std::vector<std::uint8_t>{0x00, 0x02}));

    // A missing file name and an unknown word after "script" are usage errors; a named file that
    // is not there is a failure.
    EXPECT_EQ(zrctl(rig, {"script", "run"}).exitCode, 2);
    EXPECT_EQ(zrctl(rig, {"script", "go", failing}).exitCode, 2);
    EXPECT_EQ(zrctl(rig, {"script", "run", dir.file("missing.txt")}).exitCode, 1);
}

TEST(ScriptsCli, ADryRunOpensNoPort) {
    test::TempDir dir;
    const std::string file = dir.file("script.txt");
    std::ofstream(file)
        << "MODBUSOUT=d0,32,28,400,0a2501d00040001e003c00780005fffd01e002d00000803f0000003f;\r\n"
           "MODBUSIN=d0,50,2;\r\n";
    // The port does not exist, so an attempt to open it would make the run fail.
    const auto r = zrctl({"--port", dir.file("no-such-port"), "script", "run", file, "--dry-run"});
    // The 28 bytes of the first line fill 14 registers, 0032 to 003F. In the frame expected below,
    // 10 is the Modbus function for writing several registers, 00 0e is the number of registers
    // and 1c the number of bytes, followed by the data from 0a 25 on.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The block's length tells the family whose table explains it.
    EXPECT_TRUE(
        r.out.starts_with("line 1: write registers 0032-003F at address D0, time-out "
                          "400 ms\n  d0 10 00 32 00 0e 1c 0a 25"))
        << r.out;
    EXPECT_NE(r.out.find("    Fuel delivery order: Dosed delivery (Veltrek-Kestrel 5)\n"),
              std::string::npos)
        << r.out;
    // A read line without a time-out gets 1000 ms. Its length of 2 bytes becomes one register in
    // the frame, 00 01; the expected text stops there, before the checksum bytes that end a Modbus
    // RTU frame.
    EXPECT_NE(r.out.find("line 2: read register 0050 at address D0, time-out 1000 ms\n"
                         "  d0 03 00 50 00 01 "),
              std::string::npos)
        << r.out;
}

}  // namespace
}  // namespace zr::cli
