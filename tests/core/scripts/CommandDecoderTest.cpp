// The decoder of command lines: refusals, the headings, each family's table, the lines
// both families share, and its own names where they differ from the settings page.
#include <gtest/gtest.h>

#include "core/scripts/CommandDecoder.h"
#include "support/LanguageScope.h"

namespace zr::scripts {
namespace {

using app::Language;
using test::LanguageScope;

constexpr auto kReader = DecoderFamily::CardReader;
constexpr auto kFuel = DecoderFamily::FuelController;
constexpr auto kNone = DecoderFamily::None;

// One decoder call and its full result. The text and the flag are checked separately because a
// line can count as decoded and still carry an error message from its family's table.
struct Case {
    // Borrowed, not copied. A case may point into a temporary string, since that string lives
    // until the whole expectCases call has ended.
    const char* line;
    DecoderFamily family;
    const char* text;
    bool decoded;
};

void expectCases(std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
        // The input line is printed with a failed check, as the cases of one test share the same
        // source line.
        const DecodedLine d = decodeCommandLine(c.line, c.family);
        EXPECT_EQ(d.text, c.text) << c.line;
        EXPECT_EQ(d.decoded, c.decoded) << c.line;
    }
}

TEST(CommandDecoder, RefusedLinesShowTheMessageAlone) {
    LanguageScope english(Language::English);
    // The refusals come in stages. An empty line, a wrong prefix or a wrong word after MODBUS is
    // answered without a line end. Once the prefix is accepted, missing or non-numeric fields give
    // "Invalid format" and a bad byte count or bad hex gives "Invalid data format", both with CR
    // LF. In "f0,33,3,400,0b01" the count says 3 but the data holds 2 bytes, so the data is at
    // fault. The prefix is case-sensitive, which is why the lower-case line is refused.
    expectCases({
        {"", kReader, "Input line is empty !!!", false},
        {"   ", kReader, "Input line is empty !!!", false},
        {"MODBUS", kReader, "This is not a Modbus command", false},
        {"modbusout=f0,33,2,400,0b01;", kReader, "This is not a Modbus command", false},
        {"MODBUSX=f0,33,2,400,0b01;", kReader, "Invalid format !!!", false},
        // A read request has no data: only answers decode.
        {"MODBUSIN=F0,50,2;", kFuel, "Invalid format !!!\r\n", false},
        {"MODBUSIN=F0", kFuel, "Invalid format !!!\r\n", false},
        {"MODBUSOUT=f0,33,2,400", kReader, "Invalid format !!!\r\n", false},
        // The export's template waits for its register.
        {"MODBUSOUT=f0,XXXX,12,5000,000102030405060708090a0b;", kReader, "Invalid format !!!\r\n",
         false},
        {"MODBUSOUT=f0,33,two,400,0b01;", kReader, "Invalid format !!!\r\n", false},
        {"MODBUSOUT=f0,33,3,400,0b01;", kReader, "Invalid data format !!!\r\n", false},
        {"MODBUSOUT=f0,33,-2,400,0b01;", kReader, "Invalid data format !!!\r\n", false},
        {"MODBUSOUT=f0,33,2,400,g001;", kReader, "Invalid data format !!!\r\n", false},
        {"MODBUSOUT=f0,33,2,400,0bx1;", kReader, "Invalid data format !!!\r\n", false},
    });
    // More than 256 data bytes.
    const std::string longLine = "MODBUSOUT=f0,84,257,1000," + std::string(514, '0') + ";";
    // 514 digits are exactly 257 bytes, so the count matches the data and the size limit alone
    // causes the refusal. It applies without a family too, before any table is consulted.
    EXPECT_EQ(decodeCommandLine(longLine, kNone).text, "Invalid data format !!!\r\n");
}

TEST(CommandDecoder, ReaderRs485AndControllerProtectionLevel) {
    LanguageScope english(Language::English);
    // Register words have their high byte first. In 0b01 the byte 0b holds baud rate and format,
    // and 01 is the device address. Shift times are minutes: 01e0 is 480, shown as 08:00. In 0g1e
    // the first pair stops at g and counts as 0, the second is 30, so the duration reads 00:30. A
    // protection level without a name, such as 3, leaves its line without a CR LF. The address in
    // the heading is echoed as written, so Fx passes and the letter case is kept.
    expectCases({
        {"MODBUSOUT=f0,33,2,400,0b01;", kReader,
         "Write command at address f0\r\n"
         "RS485 interface:\r\n"
         " - Address (hex) =  1\r\n"
         " - Baud rate, bit/s = 57600\r\n"
         " - Format = 8-N-2 (no parity, 2 stops)\r\n",
         true},
        {"MODBUSIN=F0,0050,2,0001;", kFuel,
         "Read command at address F0\r\nProtection level = 1 (settings write protection)\r\n",
         true},
        {"MODBUSIN=F0,0050,2,0003;", kFuel, "Read command at address F0\r\nProtection level = 3 ",
         true},
        // The time-out is not looked at and fields after the data are ignored; a fifth
        // data character is left over.
        {"MODBUSOUT=Fx,3a,2,wait,01e0f,extra", kFuel,
         "Write command at address Fx\r\nShift start: 08:00\r\n", true},
        // The address starts at a character, not at a byte of one.
        {"MODBUSOUTЖd0,38,2,400,0005;", kFuel,
         "Write command at address d0\r\nRefuel start threshold by pulses, liters: 5\r\n", true},
        // The second character of a pair ends the number when it is no digit.
        {"MODBUSOUT=f0,3b,2,400,0g1e;", kFuel,
         "Write command at address f0\r\nShift duration: 00:30\r\n", true},
    });
}

// Decodes the 28-byte block from register 32 onwards in one go, then single parts of it, to show
// that the same register gives the same lines either way.
TEST(CommandDecoder, WholeControllerBlock) {
    LanguageScope english(Language::English);
    // Ten words with the high byte first, then two floats with the low byte first. After the first
    // three words come 001e = 30, 003c = 60, 0078 = 120, 0005 = 5, fffd = -3 as a signed word,
    // 01e0 = 480 minutes and 02d0 = 720 minutes. 0000803f is the float 0x3f800000, which is 1.0,
    // and 0000003f is 0.5.
    const std::string data = "0a2501e5514b001e003c00780005fffd01e002d00000803f0000003f";
    const std::string all =
        "Write command at address e5\r\n"
        "All configuration registers:\r\n"
        "Fuel delivery order: Dosed delivery (Veltrek-Kestrel 5)\r\n"
        "Dispensed fuel accounting: Nozzle mode (rising edge)\r\n"
        "Shutoff valve mode: Off at start and end of refuel\r\n"
        "Valve damping, ms: 100\r\n"
        "RS485 interface:\r\n"
        " - Address (hex) = E5\r\n"
        " - Baud rate, bit/s = 19200\r\n"
        " - Format = 8-N-1 (no parity, 1 stop)\r\n"
        "Read cards:\r\n"
        " - Em-Marine\r\n"
        " - HID\r\n"
        " - i-Class with add. panel\r\n"
        "Card number output format: Hexadecimal (HEX)\r\n"
        "Card hold reliability: Elevated\r\n"
        "Sound acknowledge: - Yes\r\n"
        "Legacy VRFC format: - Yes\r\n"
        "Double card read check: - No\r\n"
        "Timeout before off when pulses lost, sec: 30\r\n"
        "Enable period on attendant card, sec: 60\r\n"
        "Enable period on driver card, sec: 120\r\n"
        "Refuel start threshold by pulses, liters: 5\r\n"
        "Offset from GMT: -3\r\n"
        "Shift start: 08:00\r\n"
        "Shift duration: 12:00\r\n"
        "Conversion factor, imp/L: 1.00000\r\n"
        "Valve cutoff, L: 0.500\r\n";
    // The joined strings behind the c_str() pointers are temporaries that last until this call
    // returns; storing the cases in a variable first would leave the pointers dangling. The third
    // case gives the reader's table a block twice its size: the error text appears below the
    // heading, but the line still counts as decoded.
    expectCases({
        {("MODBUSOUT=e5,32,28,400," + data + ";").c_str(), kFuel, all.c_str(), true},
        {"MODBUSOUT=e5,32,2,400,0a25;", kFuel,
         "Write command at address e5\r\n"
         "Fuel delivery order: Dosed delivery (Veltrek-Kestrel 5)\r\n"
         "Dispensed fuel accounting: Nozzle mode (rising edge)\r\n"
         "Shutoff valve mode: Off at start and end of refuel\r\n"
         "Valve damping, ms: 100\r\n",
         true},
        // The reader's table takes 14 bytes at most; the shared lines would still follow.
        {("MODBUSOUT=e5,32,28,400," + data + ";").c_str(), kReader,
         "Write command at address e5\r\nInvalid data format !!!\r\n", true},
        // Values without a name show none.
        {"MODBUSOUT=e5,32,2,400,3376;", kFuel,
         "Write command at address e5\r\n"
         "Fuel delivery order: \r\n"
         "Dispensed fuel accounting: \r\n"
         "Shutoff valve mode: \r\n"
         "Valve damping, ms: ---\r\n",
         true},
    });
}

TEST(CommandDecoder, ReaderBlockAndItsOwnNames) {
    LanguageScope english(Language::English);
    // The 14 bytes are seven words: c0de, 01f0, ab6e, then the values 000a = 10, 0014 = 20, 012c =
    // 300 and 0190 = 400. In the byte de the low digit e is the OC1 mode, which has no name and
    // shows blank, and the high digit d is the OC2 mode. The output is not in register order: the
    // four values are printed before the RS485 lines. Values are unsigned here, so ffff reads
    // 65535, unlike the controller's signed GMT offset.
    expectCases({
        {"MODBUSOUT=f0,32,14,400,c0de01f0ab6e000a0014012c0190;", kReader,
         "Write command at address f0\r\n"
         "All configuration registers:\r\n"
         "OC1 mode: \r\n"
         "OC2 mode: Hold for all cards with delay\r\n"
         "OC1 invert: - Yes\r\n"
         "OC2 invert: - Yes\r\n"
         "Value 1 for OK 1: 10\r\n"
         "Value 1 for OK 2: 20\r\n"
         "Value 2 for OK 1: 300\r\n"
         "Value 2 for OK 2: 400\r\n"
         "RS485 interface:\r\n"
         " - Address (hex) = F0\r\n"
         " - Baud rate, bit/s = 19200\r\n"
         " - Format = 8-N-1 (no parity, 1 stop)\r\n"
         "Read cards:\r\n"
         " - HID\r\n"
         " - Mifare\r\n"
         " - i-Class with add. panel\r\n"
         "Card number output format: Decimal with manufacturer code\r\n"
         "Card hold reliability: \r\n"
         "Sound acknowledge: - No\r\n"
         "1-wire data output: - Yes\r\n"
         "Legacy VEDA format: - Yes\r\n"
         "Double card read check: - Yes\r\n",
         true},
        // Part of the block: the registers the data carries, nothing made up for the rest.
        {"MODBUSOUT=f0,32,4,400,008801f0;", kReader,
         "Write command at address f0\r\n"
         "OC1 mode: Ignition lock without card\r\n"
         "OC2 mode: Ignition lock without card\r\n"
         "OC1 invert: - No\r\n"
         "OC2 invert: - No\r\n"
         "RS485 interface:\r\n"
         " - Address (hex) = F0\r\n"
         " - Baud rate, bit/s = 19200\r\n"
         " - Format = 8-N-1 (no parity, 1 stop)\r\n",
         true},
        {"MODBUSOUT=f0,37,2,400,ffff;", kReader,
         "Write command at address f0\r\nValue 2 for OK 1: 65535\r\n", true},
        // A register the table does not know, or no family chosen: the heading alone.
        {"MODBUSOUT=f0,3c,4,400,0000803f;", kReader, "Write command at address f0\r\n", true},
        {"MODBUSOUT=f0,33,2,400,0b01;", kNone, "Write command at address f0\r\n", true},
        // The identifier is longer than either block: no table knows it.
        {("MODBUSOUT=f0,7FBC,64,1000," + std::string(128, '0') + ";").c_str(), kFuel,
         "Write command at address f0\r\n", true},
    });
}

// Lines that do not depend on the device family. Several cases pass kNone to show that they are
// decoded even when no family is chosen.
TEST(CommandDecoder, LinesBothFamiliesShare) {
    LanguageScope english(Language::English);
    // Numbers in these registers have the low byte first, unlike the configuration words. The
    // first byte of a card ID selects its notation: 01 shows 78563412 as hex 12345678, and 00
    // shows 20b95b00 as 5b = 91 and b920 = 47392. Type 03 prints nothing below the heading. The
    // serial number 40e20100 is 0x0001e240 = 123456. A version ends at a zero byte or at the end
    // of the data. The list time is signed, so ffffffff is one second before 1970, while the count
    // ffff is unsigned.
    expectCases({
        {"MODBUSIN=F0,0000,7,01785634120000;", kNone,
         "Read command at address F0\r\nCard ID = 12345678 (HEX)\r\n", true},
        {"MODBUSIN=F0,0000,5,0020b95b00;", kReader,
         "Read command at address F0\r\nCard ID = 091.47392\r\n", true},
        {"MODBUSIN=F0,0000,5,06ffffffff;", kFuel,
         "Read command at address F0\r\nCard ID = -1 (DEC)\r\n", true},
        {"MODBUSIN=F0,0000,5,0320b95b00;", kFuel, "Read command at address F0\r\n", true},
        {"MODBUSIN=F0,0010,4,40e20100;", kNone,
         "Read command at address F0\r\nSerial number = 123456\r\n", true},
        {"MODBUSIN=F0,0014,10,56415a412d322e313700;", kNone,
         "Read command at address F0\r\nVersion = VAZA-2.17\r\n", true},
        {"MODBUSIN=F0,0014,4,444f5a45;", kNone, "Read command at address F0\r\nVersion = DOZE\r\n",
         true},
        {"MODBUSOUT=f0,2c,2,400,0001;", kReader,
         "Write command at address f0\r\nCard write format - with family names\r\n", true},
        {"MODBUSOUT=f0,2c,2,400,0000;", kReader,
         "Write command at address f0\r\nCard write format - without family names\r\n", true},
        {"MODBUSOUT=f0,2c,2,400,0002;", kReader,
         "Write command at address f0\r\nCard write format - ", true},
        // 2023-11-14 22:13:20 as written, 45 cards; the checksum is not shown.
        {"MODBUSOUT=f0,68,8,1000,00f153652d00abcd;", kReader,
         "Write command at address f0\r\n"
         "Current card list creation time and count:\r\n"
         " - list creation time = 14.11.2023  22:13:20 \r\n"
         " - number of cards in list = 45\r\n",
         true},
        {"MODBUSIN=F0,4E88,8,ffffffffffffffff;", kReader,
         "Read command at address F0\r\n"
         "Old card list creation time and count:\r\n"
         " - list creation time = 31.12.1969  23:59:59 \r\n"
         " - number of cards in list = 65535\r\n",
         true},
        {"MODBUSIN=F0,0020,4,00f15365;", kFuel,
         "Read command at address F0\r\nDevice time (GMT) = 14.11.2023  22:13:20 \r\n", true},
    });
}

TEST(CommandDecoder, RussianTexts) {
    LanguageScope russian(Language::Russian);
    // Refusals, headings, labels and value names all follow the language, while the address, the
    // numbers and the CR LF stay the same. The cases include the empty line, which is refused
    // before the family matters, and a protection level whose name differs in length from the
    // English one.
    expectCases({
        {"", kFuel, "Входная строка пустая !!!", false},
        {"MODBUSOUT=f0,33,3,400,0b01;", kReader, "Неверный формат данных !!!\r\n", false},
        {"MODBUSOUT=d0,39,2,400,0002;", kFuel,
         "Команда записи по адресу d0\r\nCмещение от GMT: 2\r\n", true},
        {"MODBUSOUT=d0,34,2,400,4008;", kFuel,
         "Команда записи по адресу d0\r\n"
         "Считывать карты:\r\n"
         " - i-Class c доп.пультом\r\n"
         "Формат вывода номера карт: Десятичный (DEC)\r\n"
         "Надежность удерживания карты: Стандартная\r\n"
         "Звуковое подтверждение: - Нет\r\n"
         "Старый формат VRFC: - Да\r\n"
         "Двойной контроль чтения карты: - Нет\r\n",
         true},
        {"MODBUSIN=D0,0050,2,0002;", kFuel,
         "Команда чтения по адресу D0\r\nУровень защиты = 2 (защита записи настроек и списка "
         "карт)\r\n",
         true},
    });
}

TEST(CommandDecoder, TypeBoxItems) {
    EXPECT_EQ(decoderFamilyOfItem(0), DecoderFamily::CardReader);
    EXPECT_EQ(decoderFamilyOfItem(1), DecoderFamily::FuelController);
    // An index of -1 gives None rather than a default family, so the decoder then shows the
    // heading and the shared lines but no table.
    EXPECT_EQ(decoderFamilyOfItem(-1), DecoderFamily::None);
}

}  // namespace
}  // namespace zr::scripts
