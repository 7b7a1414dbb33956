// The command script export: the file of each family line by line, the address range,
// the card lines and their header, the protection commands, both languages; and every
// command of an exported file read back by the decoder.
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>

#include "core/config/FuelConfig.h"
#include "core/config/ReaderConfig.h"
#include "core/link/Crc16.h"
#include "core/link/DeviceType.h"
#include "core/platform/Cp1251.h"
#include "core/platform/HexText.h"
#include "core/scripts/CommandDecoder.h"
#include "core/scripts/ScriptExport.h"
#include "support/LanguageScope.h"

namespace zr::scripts {
namespace {

using app::Language;
using test::LanguageScope;

// Splits an exported file into lines of UTF-8 text, so that the tests can compare with ordinary
// literals. Line ends are not included in the result.
std::vector<std::string> linesOf(const std::string& bytes) {
    const std::string text = platform::cp1251ToUtf8(bytes);
    std::vector<std::string> lines;
    std::size_t start = 0;
    // start moves past each CR LF; 2 is the length of that pair.
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    // Text after the last CR LF would not be in the returned list, so it has to fail here or it
    // would go unnoticed. An empty file passes and gives no lines.
    EXPECT_EQ(start, text.size()) << "the file does not end with CR LF";
    return lines;
}

// Keeps read and write commands in file order and drops the comment lines, which are the part that
// depends on the language.
std::vector<std::string> commandLines(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(out),
                 [](const std::string& l) { return l.starts_with("MODBUS"); });
    return out;
}

// The data field of a write line, as bytes.
std::vector<std::uint8_t> dataOf(const std::string& line) {
    // The data is what lies between the last comma and the closing semicolon, hence the 1 taken
    // off the length. The line must end with a semicolon and hold valid hex, because the parsed
    // result is dereferenced unchecked. "MODBUSOUT=f0,2c,2,400,0001;" gives the bytes 00 and 01.
    const auto start = line.rfind(',') + 1;
    return *platform::parseHex(line.substr(start, line.size() - start - 1));
}

// A fuelling controller's page: fuel order 5, accounting 2, valve mode 2, damping 100 ms.
config::FuelConfig fuelBlock() {
    config::FuelConfig c;
    // The first four fields share register 32. Order 5 plus accounting 2 * 16 is 0x25, and valve
    // mode 2 plus damping 1 * 8 is 0x0a, which together give the 0a25 expected in the exported
    // lines.
    c.fuelOrder = 5;
    c.accounting = 2;
    c.valveMode = 2;
    c.damping = 1;
    c.periodOff = 30;
    c.periodEnable = 60;
    c.periodDriver = 120;
    c.threshold = 5;
    // Written as a signed 16-bit word, so -3 appears as fffd.
    c.timeOffset = -3;
    // Shift times are in minutes: 480 is 08:00 and appears as 01e0, 720 is twelve hours and
    // appears as 02d0.
    c.shiftStart = 480;
    c.shiftDuration = 720;
    // Both factors are exact in binary, so their float bytes can be compared literally: 0000803f
    // and 0000003f, low byte first.
    c.conversionFactor = 1.0f;
    c.valveCutoff = 0.5f;
    return c;
}

// A complete controller request without cards or password. The address is given as field text,
// because the export takes it from there rather than from the block when the text is valid.
ScriptExportInput fuelInput(const std::string& addressField = "E5") {
    ScriptExportInput in;
    in.typeCode = link::kTypeDoze;
    in.block = fuelBlock();
    in.addressField = addressField;
    in.identifier = "ABC";
    // A fixed moment keeps the card list header the same from run to run in a given time zone.
    in.now = std::chrono::system_clock::from_time_t(1700000000);
    return in;
}

// The card reader's counterpart of fuelInput. The type can be changed, since a tag reader uses the
// same configuration block but gets a shorter file.
ScriptExportInput readerInput(std::uint8_t type = link::kTypeVaza) {
    ScriptExportInput in;
    in.typeCode = type;
    config::ReaderConfig c;
    // Both modes share one byte, the first in the low digit, so 2 and 5 appear as 52 in the
    // exported word 0052.
    c.mode = {2, 5};
    c.value1 = {10, 20};
    c.value2 = {300, 400};
    in.block = c;
    in.addressField = "F0";
    in.now = std::chrono::system_clock::from_time_t(1700000000);
    return in;
}

// `count` cards, given in descending order of number so that the export must sort them.
cards::CardList someCards(int count) {
    cards::CardList list;
    // Limit and number both follow i, so a record can be traced back to its card after sorting:
    // card 1 has number 0x10007, card 2 has 0x1000e.
    for (int i = count; i > 0; --i)
        list.push_back({.name = "Name" + std::to_string(i),
                        .limit = i,
                        .number = 0x10000u + static_cast<std::uint64_t>(i) * 7,
                        .format = 1});
    return list;
}

// Fixes the whole controller file, including the order of its sections. Without cards and password
// there are no card commands and no commands that change the protection; the request for the
// protection level is still written.
TEST(ScriptExport, ControllerWithoutCardsOrPassword) {
    LanguageScope english(Language::English);
    const auto r = exportScript(fuelInput());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->fileName, "ModbusCommandsDOZE.txt");
    EXPECT_FALSE(r->correctedAddressField);
    const std::string sep = "//" + std::string(80, '-');
    // The later single-register commands repeat slices of this block: 0a25 is register 32, 01e5 is
    // 33, and so on up to the two four-byte floats at 3c and 3e. A change to one field must
    // therefore show in both places. The e5 comes from the address field.
    const std::string block = "0a2501e50040001e003c00780005fffd01e002d00000803f0000003f";
    const std::vector<std::string> expected{
        sep,
        "//    Commands for reading and writing the identifier",
        sep,
        "MODBUSIN=e5,7FBC,64;",
        "MODBUSOUT=e5,7FBC,64,1000,414243" + std::string(122, '0') + ";",
        sep,
        "//    Protection and security commands",
        sep,
        "//--- Protection level request command",
        "MODBUSIN=e5,50,2;",
        "//    Response format: MODBUSIN=E5,0050,2,X;",
        "// where X=0 - no protection, X=1 - settings write protection, X=2 - settings and "
        "card list write protection",
        sep,
        "//    Configuration commands",
        sep,
        "//--- All configuration registers",
        "MODBUSOUT=e5,32,28,400," + block + ";",
        "//--- Configuration - dispensing and accounting modes",
        "MODBUSOUT=e5,32,2,400,0a25;",
        "//--- Configuration - RS-485 settings",
        "MODBUSOUT=e5,33,2,400,01e5;",
        "//--- Configuration - card reading settings",
        "MODBUSOUT=e5,34,2,400,0040;",
        "//--- Configuration - timeout before shutdown on pulse loss",
        "MODBUSOUT=e5,35,2,400,001e;",
        "//--- Configuration - enable period by attendant card",
        "MODBUSOUT=e5,36,2,400,003c;",
        "//--- Configuration - enable period by driver card",
        "MODBUSOUT=e5,37,2,400,0078;",
        "//--- Configuration - fueling start threshold by pulses",
        "MODBUSOUT=e5,38,2,400,0005;",
        "//--- Configuration - local time offset",
        "MODBUSOUT=e5,39,2,400,fffd;",
        "//--- Configuration - shift start",
        "MODBUSOUT=e5,3a,2,400,01e0;",
        "//--- Configuration - shift duration",
        "MODBUSOUT=e5,3b,2,400,02d0;",
        "//--- Configuration - conversion factor",
        "MODBUSOUT=e5,3c,4,400,0000803f;",
        "//--- Configuration - valve cutoff liters",
        "MODBUSOUT=e5,3e,4,400,0000003f;",
    };
    EXPECT_EQ(linesOf(r->bytes), expected);
}

TEST(ScriptExport, RussianCommentsInTheWindowsCodePageAndTheSameCommands) {
    std::optional<ScriptExportResult> russian, english;
    {
        // The inner blocks end the life of one language scope before the next begins, so each
        // export runs completely in its own language.
        LanguageScope scope(Language::Russian);
        russian = exportScript(fuelInput());
    }
    {
        LanguageScope scope(Language::English);
        english = exportScript(fuelInput());
    }
    ASSERT_TRUE(russian && english);
    EXPECT_EQ(russian->fileName, english->fileName);
    // Only comments may differ between the languages; a device must receive the same commands from
    // either file.
    EXPECT_EQ(commandLines(linesOf(russian->bytes)), commandLines(linesOf(english->bytes)));
    const auto lines = linesOf(russian->bytes);
    // "Все" in code page 1251.
    EXPECT_NE(russian->bytes.find("\xC2\xF1\xE5"), std::string::npos);
    EXPECT_EQ(lines[1], "//    Команды чтения и записи идентификатора");
    EXPECT_EQ(lines[10], "//    Формат ответа: MODBUSIN=E5,0050,2,X;");
    EXPECT_EQ(lines[13], "//    Команды настройки конфигурации ");
    EXPECT_EQ(lines[33], "//--- Конфигурация - начало shift");
}

TEST(ScriptExport, ReaderFileStartsWithTheWholeBlock) {
    for (const auto language : {Language::Russian, Language::English}) {
        LanguageScope scope(language);
        const auto r = exportScript(readerInput());
        ASSERT_TRUE(r);
        EXPECT_EQ(r->fileName, "ModbusCommandsVAZA.txt");
        const auto lines = linesOf(r->bytes);
        // One comment and one command for the whole block, then the same pair for each of the
        // seven registers 32 to 38: 2 + 14 = 16. There is no identifier or protection section
        // before them.
        ASSERT_EQ(lines.size(), 16u);
        EXPECT_EQ(lines[0], language == Language::Russian ? "//--- Все регистры конфигурации "
                                                          : "//--- All configuration registers");
        // The seven words are 0052 for the output modes, 01f0 for the line settings with the
        // address, 0040 for card reading, then 10, 20, 300 and 400 as hex.
        EXPECT_EQ(lines[1], "MODBUSOUT=f0,32,14,400,005201f00040000a0014012c0190;");
        EXPECT_EQ(lines[15], "MODBUSOUT=f0,38,2,400,0190;");
        if (language == Language::English) {
            EXPECT_EQ(lines[2], "//--- Configuration - OC output modes");
        }
    }
}

// Controllers are held to d0 to f9 and readers to f0 to f8. An address outside is moved to the
// nearer end and the new field text is reported in capitals. An empty field takes the lowest
// address without reporting a correction.
TEST(ScriptExport, AddressKeptWithinTheFamilysRange) {
    const struct {
        bool fuel;
        const char* field;
        const char* address;         // in the lines
        const char* correctedField;  // "" when the field stays
    } cases[] = {
        {true, "FF", "f9", "F9"},
        {true, "C0", "d0", "D0"},
        {true, "D0", "d0", ""},
        {true, "F9", "f9", ""},
        {false, "C0", "f0", "F0"},
        {false, "F9", "f8", "F8"},
        {false, "f8", "f8", ""},
        {true, "", "d0", ""},
        {false, "", "f0", ""},
        // Not hexadecimal: the address the page's block holds (E1), within the range.
        {true, "Z1", "e1", ""},
    };
    for (const auto& c : cases) {
        ScriptExportInput in = c.fuel ? fuelInput(c.field) : readerInput();
        if (!c.fuel) in.addressField = c.field;
        // The block gets an address that no other case uses, so an e1 in the output can only have
        // come from the block and not from a range limit.
        if (c.fuel) config::portOf(in.block).address = 0xE1;
        const auto r = exportScript(in);
        ASSERT_TRUE(r);
        // A missing correction and "" compare equal here, which lets the table write "" for a
        // field that stays.
        EXPECT_EQ(r->correctedAddressField.value_or(""), c.correctedField) << c.field;
        // Read requests are checked as well as writes: the two characters after the equals sign
        // must be the same address throughout the file.
        for (const std::string& line : commandLines(linesOf(r->bytes)))
            EXPECT_EQ(line.substr(line.find('=') + 1, 2), c.address) << c.field << ": " << line;
        // The RS-485 register carries the same address.
        const auto lines = linesOf(r->bytes);
        const auto rs485 = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.find(",33,2,400,") != std::string::npos;
        });
        ASSERT_NE(rs485, lines.end());
        // The line ends in two address digits and a semicolon, so the digits start three
        // characters from the end. If only the command addresses were corrected, this register
        // would move the device to a different address.
        EXPECT_EQ(rs485->substr(rs485->size() - 3, 2), c.address) << c.field;
    }
}

// The header line's bytes: time, count, checksum over the bytes of the card lines.
void expectHeader(const std::string& line, const std::vector<std::vector<std::uint8_t>>& blocks,
                  std::size_t count, platform::WallTime now) {
    // The layout is eight bytes: time in 0 to 3 and count in 4 and 5, both low byte first, then
    // the checksum in 6 and 7.
    const auto header = dataOf(line);
    ASSERT_EQ(header.size(), 8u);
    std::vector<std::uint8_t> all;
    // The checksum runs over the card lines as one sequence, so the blocks must be passed in file
    // order and none may be left out.
    for (const auto& b : blocks) all.insert(all.end(), b.begin(), b.end());
    // The frame check gives the CRC in transmission order; the header stores it high
    // byte first.
    const std::uint16_t crc = link::crc16(all);
    EXPECT_EQ(header[6], crc & 0xFF);
    EXPECT_EQ(header[7], crc >> 8);
    EXPECT_EQ(header[4] | (header[5] << 8), static_cast<int>(count));
    // The top byte is widened before the shift, because a value of 0x80 or more moved up by 24
    // bits does not fit a signed int.
    const std::uint32_t time = header[0] | (header[1] << 8) | (header[2] << 16) |
                               (static_cast<std::uint32_t>(header[3]) << 24);
    // The stored seconds represent the local clock, not UTC. The broken-down fields are compared
    // for that reason; comparing the raw number with now would fail outside UTC.
    const std::tm local = platform::localTime(now);
    const std::tm written = platform::civilTime(time);
    EXPECT_EQ(written.tm_hour, local.tm_hour);
    EXPECT_EQ(written.tm_min, local.tm_min);
    EXPECT_EQ(written.tm_mday, local.tm_mday);
}

// Without names a card takes 12 bytes and a line holds at most 20 cards, so 45 cards make 540
// bytes: 240, 240 and 60.
TEST(ScriptExport, FortyFiveCardsWithoutNames) {
    LanguageScope english(Language::English);
    ScriptExportInput in = readerInput();
    in.cards = someCards(45);
    in.surnameMode = false;
    const auto r = exportScript(in);
    ASSERT_TRUE(r);
    const auto lines = linesOf(r->bytes);
    const auto first = std::find(lines.begin(), lines.end(), "//--- Card list");
    // The checks below step backwards and forwards from this line, so a missing heading must stop
    // the test before the iterator is used.
    ASSERT_NE(first, lines.end());
    EXPECT_EQ(*(first - 1), "MODBUSOUT=f0,2c,2,400,0000;");
    EXPECT_EQ(*(first - 2), "//--- Card write format (without names)");
    EXPECT_EQ(*(first - 3), "//" + std::string(80, '-'));
    EXPECT_EQ(*(first - 4), "//    Card list write commands");
    const struct {
        const char* start;
        std::size_t bytes;
    } expected[] = {{"MODBUSOUT=f0,84,240,1000,", 240},
                    {"MODBUSOUT=f0,98,240,1000,", 240},
                    {"MODBUSOUT=f0,ac,60,1000,", 60}};
    std::vector<std::vector<std::uint8_t>> blocks;
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string& line = *(first + 1 + static_cast<std::ptrdiff_t>(i));
        EXPECT_TRUE(line.starts_with(expected[i].start)) << line;
        blocks.push_back(dataOf(line));
        EXPECT_EQ(blocks.back().size(), expected[i].bytes);
    }
    // Sorted by number; 12 bytes per card: number, then the attribute word.
    EXPECT_EQ(blocks[0][0], 7);
    EXPECT_EQ(blocks[0][12], 14);
    EXPECT_EQ(blocks[0][8], 1);  // limit 1, low byte first
    EXPECT_EQ(*(first + 4), "//--- Card list creation time and count");
    // The header follows its own comment, directly after the three card lines whose bytes it sums
    // up.
    expectHeader(*(first + 5), blocks, 45, in.now);
    EXPECT_TRUE((first + 5)->starts_with("MODBUSOUT=f0,68,8,1000,"));
    EXPECT_EQ(*(first + 7),
              "//    Delete (XXXX=7602), add (XXXX=7603), and modify (XXXX=7604) commands");
    EXPECT_EQ(*(first + 8), "//" + std::string(80, '-'));
    // The file closes with a template that repeats the first card block. Its address is left as
    // XXXX for the user to fill in with one of the three codes named in the heading.
    EXPECT_EQ(lines.back(), "MODBUSOUT=f0,XXXX,240,5000," + platform::toHex(blocks[0]) + ";");
    EXPECT_FALSE(r->surnameMode);
    // The result returns the list in the order in which it was written, not in the order given.
    EXPECT_EQ(r->cards.front().number, 0x10000u + 7);
}

// With names a record takes 32 bytes: the 12 of the short form and 20 for the name. Seven fit into
// a line, as eight would need 256 bytes against the 240 of a full line without names. Ten cards
// thus give 224 and 96 bytes.
TEST(ScriptExport, TenCardsWithNames) {
    LanguageScope russian(Language::Russian);
    ScriptExportInput in = fuelInput();
    in.cards = someCards(10);
    // The first card given has the highest number, 10, so sorting puts it last. The name has 24
    // characters, and the limit counts characters: in UTF-8 its Cyrillic letters take two bytes
    // each, but in the image one.
    in.cards[0].name = "Фамилия-длиннее-двадцати";  // cut to 20 characters in the image
    in.surnameMode = true;
    const auto r = exportScript(in);
    ASSERT_TRUE(r);
    const auto lines = linesOf(r->bytes);
    const auto first = std::find(lines.begin(), lines.end(), "//--- Список карт c фамилиями");
    ASSERT_NE(first, lines.end());
    EXPECT_EQ(*(first - 1), "MODBUSOUT=e5,2c,2,400,0001;");
    EXPECT_EQ(*(first - 2), "//--- Формат записи карт (с фамилиями)");
    EXPECT_TRUE((first + 1)->starts_with("MODBUSOUT=e5,84,224,1000,"));
    // Seven cards further on the address is 0x84 + 7 = 0x8b, the same step of one per card as for
    // the short records.
    EXPECT_TRUE((first + 2)->starts_with("MODBUSOUT=e5,8b,96,1000,"));
    const std::vector<std::vector<std::uint8_t>> blocks{dataOf(*(first + 1)), dataOf(*(first + 2))};
    // The last card is the first given: its name has 20 bytes and no terminating zero.
    EXPECT_EQ(platform::cp1251ToUtf8(std::string(blocks[1].begin() + 64 + 12, blocks[1].end())),
              "Фамилия-длиннее-двад");
    // The returned list holds the shortened name too, so it agrees with what the commands write.
    EXPECT_EQ(r->cards.back().name, "Фамилия-длиннее-двад");
    expectHeader(*(first + 4), blocks, 10, in.now);
    EXPECT_EQ(lines[lines.size() - 3], "//    c фамилиями");
    EXPECT_EQ(lines.back(), "MODBUSOUT=e5,XXXX,224,5000," + platform::toHex(blocks[0]) + ";");
}

// The device's ability overrides the check box. Three cards are written as 3 * 12 = 36 bytes, and
// the result reports the mode actually used.
TEST(ScriptExport, DeviceWithoutSurnamesGetsTwelveByteRecords) {
    LanguageScope english(Language::English);
    ScriptExportInput in = readerInput();
    in.cards = someCards(3);
    in.surnameMode = true;  // the check box, which the device cannot follow
    in.surnamesSupported = false;
    const auto r = exportScript(in);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->surnameMode);
    const auto lines = linesOf(r->bytes);
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(),
                      [](const std::string& l) { return l.find(",2c,") != std::string::npos; }),
        0);
    const auto list = std::find(lines.begin(), lines.end(), "//--- Card list");
    ASSERT_NE(list, lines.end());
    // The list follows the separator directly, where the format command stands for other readers.
    EXPECT_EQ(*(list - 1), "//" + std::string(80, '-'));
    EXPECT_TRUE((list + 1)->starts_with("MODBUSOUT=f0,84,36,1000,"));
}

TEST(ScriptExport, TagReaderEndsWithTheListHeader) {
    ScriptExportInput in = readerInput(link::kTypeTagReader);
    in.cards = someCards(2);
    const auto r = exportScript(in);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->fileName, "ModbusCommandsVAZA.txt");
    const auto lines = linesOf(r->bytes);
    // For this type the file stops after the header: the section with the delete, add and modify
    // template is left out.
    EXPECT_TRUE(lines.back().starts_with("MODBUSOUT=f0,68,8,1000,")) << lines.back();
}

// Both conditions must hold. Level 0 gives no commands even with a full password, and a password
// of seven characters or none gives no commands at any level.
TEST(ScriptExport, ProtectionCommandsNeedALevelAndAnEightCharacterPassword) {
    LanguageScope english(Language::English);
    const struct {
        int level;
        const char* password;
        bool included;
    } cases[] = {{2, "Ab3dEf7h", true},
                 {1, "Ab3dEf7h", true},
                 {0, "Ab3dEf7h", false},
                 {2, "Ab3dEf7", false},
                 {2, "", false}};
    for (const auto& c : cases) {
        ScriptExportInput in = fuelInput();
        in.levelItem = c.level;
        in.password = c.password;
        const auto r = exportScript(in);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->passwordIncluded, c.included) << c.level << " " << c.password;
        const auto lines = linesOf(r->bytes);
        const auto at = std::find(lines.begin(), lines.end(), "//--- Temporary protection removal");
        // A hard stop, because the comparison further down reads eight lines from this position.
        ASSERT_EQ(at != lines.end(), c.included);
        if (!c.included) continue;
        // The password is written as the hex codes of its characters. Removal sends it followed by
        // two zero bytes, while setting puts the level in front as a word with the low byte first,
        // so level 2 starts with 0200.
        const std::string pw = "4162336445663768";  // "Ab3dEf7h"
        const std::vector<std::string> expected{
            "//--- Temporary protection removal",
            "MODBUSOUT=e5,50,10,400," + pw + "0000;",
            "//--- Protection restore",
            "MODBUSOUT=e5,5a,2,400,0000;",
            "//--- Reset (clear) protection level and password",
            "MODBUSOUT=e5,56,8,400," + pw + ";",
            "//--- Set protection level and password",
            "MODBUSOUT=e5,52,10,400,0" + std::to_string(c.level) + "00" + pw + ";",
        };
        EXPECT_EQ(std::vector<std::string>(at, at + 8), expected);
    }
}

TEST(ScriptExport, NoFileForAnUnservedTypeOrABlockOfTheOtherFamily) {
    ScriptExportInput in = fuelInput();
    in.typeCode = link::kTypeAngleSensor;
    EXPECT_FALSE(exportScript(in));
    in = readerInput();
    // The type says reader but the block belongs to a controller. The export returns no result
    // instead of writing registers of the wrong layout.
    in.block = fuelBlock();
    EXPECT_FALSE(exportScript(in));
}

// Every write of an exported file decodes without an error message, with its family's
// table and in both languages; the read requests and the template are not answers and
// are refused as the decoder refuses any line of their form.
TEST(ScriptExport, EveryWriteOfAnExportDecodes) {
    for (const auto language : {Language::Russian, Language::English}) {
        LanguageScope scope(language);
        ScriptExportInput fuel = fuelInput();
        // Cards, level and password are all set so that the file contains the optional sections as
        // well; a command that is not exported would not be tested here.
        fuel.cards = someCards(12);
        fuel.levelItem = 2;
        fuel.password = "Ab3dEf7h";
        ScriptExportInput reader = readerInput();
        // 25 cards with names need four lines, since one line holds seven of them.
        reader.cards = someCards(25);
        reader.surnameMode = true;
        const struct {
            ScriptExportInput in;
            DecoderFamily family;
        } files[] = {{fuel, DecoderFamily::FuelController}, {reader, DecoderFamily::CardReader}};
        for (const auto& f : files) {
            const auto r = exportScript(f.in);
            ASSERT_TRUE(r);
            for (const std::string& line : commandLines(linesOf(r->bytes))) {
                const DecodedLine d = decodeCommandLine(line, f.family);
                const bool request = line.starts_with("MODBUSIN=");
                // The template's address is not a number until the user fills it in, so the
                // decoder must refuse that line although its data is valid.
                const bool templ = line.find(",XXXX,") != std::string::npos;
                EXPECT_EQ(d.decoded, !request && !templ) << line;
                // The flag alone is not enough: a family's table can print an error below the
                // heading while the line still counts as decoded. Looking for the exclamation
                // marks catches that.
                EXPECT_EQ(d.text.find("!!!") == std::string::npos, !request && !templ)
                    << line << "\n"
                    << d.text;
            }
        }
    }
}

TEST(ScriptExport, TheDecoderReadsTheExportedValuesBack) {
    LanguageScope english(Language::English);
    ScriptExportInput in = fuelInput();
    // Cards are needed here because the header line checked at the end is part of the card
    // section.
    in.cards = someCards(3);
    const auto r = exportScript(in);
    ASSERT_TRUE(r);
    const auto lines = linesOf(r->bytes);
    const auto block = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        // The count of 28 is part of the search, as the single command for register 32 starts the
        // same way but has a count of 2.
        return l.starts_with("MODBUSOUT=e5,32,28,");
    });
    ASSERT_NE(block, lines.end());
    const std::string text = decodeCommandLine(*block, DecoderFamily::FuelController).text;
    // Compares the readable values with the numbers set in fuelBlock, so an error in either
    // packing or unpacking shows. Parts are searched one by one, which leaves out lines that
    // depend on the block's default settings.
    for (const char* part :
         {"Fuel delivery order: Dosed delivery (Veltrek-Kestrel 5)\r\n",
          "Valve damping, ms: 100\r\n", " - Address (hex) = E5\r\n",
          "Timeout before off when pulses lost, sec: 30\r\n", "Offset from GMT: -3\r\n",
          "Shift start: 08:00\r\n", "Shift duration: 12:00\r\n",
          "Conversion factor, imp/L: 1.00000\r\n", "Valve cutoff, L: 0.500\r\n"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;

    // The list header shows the time of the export as the clock on the wall read it.
    const auto header = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.starts_with("MODBUSOUT=e5,68,8,");
    });
    ASSERT_NE(header, lines.end());
    // The decoder prints the stored time without applying a zone, so the expected text must come
    // from local time. The test therefore holds in whichever zone it runs.
    const std::tm local = platform::localTime(in.now);
    char when[40];
    // The two spaces in the middle and the one at the end belong to the decoder's format. The text
    // has 21 characters, so it fits the buffer with its terminating zero.
    std::strftime(when, sizeof when, "%d.%m.%Y  %H:%M:%S ", &local);
    EXPECT_EQ(decodeCommandLine(*header, DecoderFamily::FuelController).text,
              "Write command at address e5\r\n"
              "Current card list creation time and count:\r\n"
              " - list creation time = " +
                  std::string(when) +
                  "\r\n"
                  " - number of cards in list = 3\r\n");
}

}  // namespace
}  // namespace zr::scripts
