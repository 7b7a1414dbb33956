/*
 * Checks the platform text helpers with literal inputs: code page conversion, strict hex and
 * decimal parsing, serial line tables and port list handling. Parsers are tested on both accepted
 * and refused text, because a refusal is an empty result that callers must tell apart from a valid
 * zero or an empty byte list. The tests share no state, so they can run alone or in any order.
 */
#include <gtest/gtest.h>

#include "core/platform/Cp1251.h"
#include "core/platform/HexText.h"
#include "core/platform/LineSettings.h"
#include "core/platform/NumberText.h"
#include "core/platform/PortList.h"

namespace zr::platform {
namespace {

TEST(Cp1251, RoundTripOfRussianAndSigns) {
    const std::string text = "Ёлка ёж №5 «Карта» — АЯая";
    const std::string bytes = utf8ToCp1251(text);
    // Each of the 25 characters becomes one byte, including №, the quotes and the dash, which take
    // two or three bytes in UTF-8.
    EXPECT_EQ(bytes.size(), 25u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xA8);  // Ё
    EXPECT_EQ(cp1251ToUtf8(bytes), text);
    // The three UTF-8 bytes of an unmappable character collapse into a single question mark.
    EXPECT_EQ(utf8ToCp1251("日"), "?");
    EXPECT_TRUE(isValidUtf8(text));
    // The first byte, 0xA8, is a UTF-8 continuation byte and cannot start a character.
    EXPECT_FALSE(isValidUtf8(bytes));
}

TEST(HexText, RoundTripAndRefusals) {
    const std::vector<std::uint8_t> bytes{0x0A, 0x25, 0xFF, 0x00};
    EXPECT_EQ(toHex(bytes), "0a25ff00");
    EXPECT_EQ(parseHex("0A25fF00"), bytes);
    for (const char* bad : {"abc", "0g", "+1", " 1", "0x"}) EXPECT_FALSE(parseHex(bad)) << bad;
    EXPECT_EQ(parseHex(""), std::vector<std::uint8_t>{});
}

TEST(NumberText, DigitsOnlyWithinTheirLimit) {
    EXPECT_EQ(parseHexDigits("ffFF", 4), 0xFFFFu);
    EXPECT_EQ(parseHexDigits("0", 2), 0u);
    EXPECT_EQ(parseDecimalDigits("4294967295", 0xFFFFFFFFu), 0xFFFFFFFFu);
    EXPECT_EQ(parseDecimalDigits("007", 10), 7u);
    // The second argument limits the number of digits here, so "12345" fails at 4; for
    // parseDecimalDigits it limits the value.
    for (const char* bad : {"", "-1", "+1", " 1", "1 ", "0x1", "12345", "1g"})
        EXPECT_FALSE(parseHexDigits(bad, 4)) << "[" << bad << "]";
    // Far beyond the limit, and beyond what 64 bits hold, is refused, not wrapped.
    for (const char* bad : {"", "-0", "+5", " 5", "5.", "126", "99999999999999999999999"})
        EXPECT_FALSE(parseDecimalDigits(bad, 125)) << "[" << bad << "]";
}

TEST(LineSettings, TablesAndNames) {
    EXPECT_EQ(speedFromIndex(0), 9600);
    EXPECT_EQ(speedFromIndex(4), 115200);
    EXPECT_EQ(speedFromIndex(6), 19200);
    EXPECT_EQ(formatFromIndex(2), FrameFormat::O1);
    EXPECT_EQ(parseFrameFormat("8-e-1"), FrameFormat::E1);
    EXPECT_FALSE(parseFrameFormat("7N1"));
    // One start bit, eight data bits, parity and one stop bit make 11; N2 also gives 11 by trading
    // parity for a second stop bit.
    const LineSettings odd{9600, FrameFormat::O1};
    EXPECT_EQ(odd.bitsPerCharacter(), 11);
    EXPECT_EQ((LineSettings{9600, FrameFormat::N2}).bitsPerCharacter(), 11);
    EXPECT_EQ((LineSettings{9600, FrameFormat::N1}).bitsPerCharacter(), 10);
}

TEST(PortList, SortsAsPlainText) {
    std::vector<std::string> names{"COM2", "COM10", "COM1", "COM2"};
    sortPortNames(names);
    // Character order puts COM10 before COM2, since '1' sorts below '2', and the repeated COM2 is
    // dropped.
    EXPECT_EQ(names, (std::vector<std::string>{"COM1", "COM10", "COM2"}));
}

}  // namespace
}  // namespace zr::platform

namespace zr::platform {
namespace {

TEST(PortList, ChoosesRememberedThenExtraThenFirst) {
    const std::vector<std::string> names{"/dev/ttyS0", "/dev/ttyUSB0", "/tmp/sim"};
    // The result is an index into names, or -1 when the list is empty.
    EXPECT_EQ(choosePort(names, "/dev/ttyUSB0", {"/tmp/sim"}), 1);
    EXPECT_EQ(choosePort(names, "/dev/TTYUSB0", {"/tmp/sim"}), 2);  // exact names only
    EXPECT_EQ(choosePort(names, "", {}), 0);
    EXPECT_EQ(choosePort({}, "/dev/ttyUSB0", {}), -1);
}

}  // namespace
}  // namespace zr::platform
