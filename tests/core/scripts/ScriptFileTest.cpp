// Reading a command script for sending: the commands it holds, what is skipped, and
// every line that cannot be sent named with its number before anything goes out.
#include <gtest/gtest.h>

#include "core/link/ModbusFrame.h"
#include "core/scripts/ScriptFile.h"
#include "core/scripts/ScriptRunner.h"
#include "support/LanguageScope.h"

namespace zr::scripts {
namespace {

using namespace std::chrono_literals;
using test::LanguageScope;

TEST(ScriptFile, CommandsCommentsAndTheTemplate) {
    const std::string file =
        "\xEF\xBB\xBF//--- All configuration registers \r\n"
        "MODBUSOUT=f0,32,14,400,005201f00040000a0014012c0190;\r\n"
        "\r\n"
        "   MODBUSIN=e5,7FBC,64;  \r\n"
        "MODBUSIN=F0, 0050, 2, 0001\n"
        "//    Response format: MODBUSIN=F0,0050,2,X;\r\n"
        "MODBUSOUT=f0,XXXX,12,5000,000102030405060708090a0b;\r\n"
        "MODBUSOUT=d0,7603,12,5000,000102030405060708090A0B;";
    const ParsedScript s = parseScript(file);
    ASSERT_TRUE(s.ok()) << s.problems.front().message;
    // The XXXX line is neither a command nor a problem; its number is kept apart in templateLines.
    EXPECT_EQ(s.templateLines, std::vector<int>{7});
    ASSERT_EQ(s.commands.size(), 4u);

    const ScriptCommand& w = s.commands[0];
    EXPECT_EQ(w.line, 2);
    EXPECT_EQ(w.kind, ScriptCommandKind::Write);
    EXPECT_EQ(w.address, 0xF0);
    EXPECT_EQ(w.reg, 0x32);
    // Address and register are read as hexadecimal, byte count and time-out as decimal: register
    // "32" is 0x32, while "14" is 14 bytes, or seven registers.
    EXPECT_EQ(w.byteCount, 14);
    EXPECT_EQ(w.timeout, 400ms);
    EXPECT_EQ(w.data.size(), 14u);
    EXPECT_EQ(w.data[1], 0x52);

    const ScriptCommand& r = s.commands[1];
    EXPECT_EQ(r.line, 4);
    EXPECT_EQ(r.kind, ScriptCommandKind::Read);
    EXPECT_EQ(r.address, 0xE5);
    EXPECT_EQ(r.reg, 0x7FBC);
    EXPECT_EQ(r.registerCount(), 32);
    // A read line has no time-out field, so the command gets the fixed read time-out.
    EXPECT_EQ(r.timeout, kReadTimeout);
    EXPECT_TRUE(r.data.empty());

    // A read in the answer form checks the answer.
    EXPECT_EQ(s.commands[2].line, 5);
    // The fourth field "0001" gives the two bytes that the byte count asks for; the space before
    // it is not part of the data.
    EXPECT_EQ(s.commands[2].data, (std::vector<std::uint8_t>{0x00, 0x01}));
    // The template with its register put in is a command like any other.
    EXPECT_EQ(s.commands[3].reg, 0x7603);
    EXPECT_EQ(s.commands[3].timeout, 5000ms);
}

// The bad lines go through one parse, so the test also shows that a problem on one line does not
// stop the lines after it from being checked.
TEST(ScriptFile, EveryLineThatCannotBeSentIsNamed) {
    LanguageScope english(app::Language::English);
    // One problem is expected per line, even where two rules are broken: 248 bytes with the data
    // "00" is named for its count, not its data. The limits are those of Modbus, 123 registers
    // (246 bytes) for a write and 125 (250 bytes) for a read. Register FFFF with 4 bytes runs over
    // because the second register would be 10000.
    const struct {
        const char* line;
        const char* message;
    } cases[] = {
        {"modbusout=f0,33,2,400,0b01;",
         "neither a MODBUSOUT= or MODBUSIN= command nor a // comment"},
        {"MODBUSOUT=f0,33,2,0b01;", "a write takes 5 fields"},
        {"MODBUSIN=f0,33;", "a read takes 3 fields"},
        {"MODBUSOUT=f0,33,2,400,0b01,00;", "this line has 6"},
        {"MODBUSOUT=f00,33,2,400,0b01;", "the address \"f00\" is not 1 or 2 hexadecimal digits"},
        {"MODBUSOUT=00,33,2,400,0b01;", "address 00 is the broadcast address"},
        {"MODBUSOUT=f0,12345,2,400,0b01;", "the register \"12345\" is not 1 to 4"},
        {"MODBUSOUT=f0,33,3,400,0b01ff;",
         "the byte count \"3\" is not an even number from 2 to 246"},
        {"MODBUSOUT=f0,33,0,400,;", "the byte count \"0\""},
        {"MODBUSOUT=f0,84,248,1000,00;", "from 2 to 246"},
        {"MODBUSIN=f0,84,252;", "from 2 to 250"},
        {"MODBUSOUT=f0,ffff,4,400,00000000;", "the registers run past FFFF"},
        {"MODBUSOUT=f0,33,2,0,0b01;", "the time-out \"0\" is not a number of milliseconds"},
        {"MODBUSOUT=f0,33,2,60001,0b01;", "from 1 to 60000"},
        {"MODBUSOUT=f0,33,2,400,0b0;",
         "the data has 3 hexadecimal digits where the byte count asks for 4"},
        {"MODBUSOUT=f0,33,2,400,0b0g;", "the data \"0b0g\" is not hexadecimal digits"},
        {"MODBUSIN=f0,50,2,01;", "the data has 2 hexadecimal digits"},
        {"MODBUSOUT=f0,XXXX,12,5000,00;", "the data has 2"},
    };
    std::string file = "// a good line first\r\nMODBUSOUT=f0,33,2,400,0b01;\r\n";
    for (const auto& c : cases) file += std::string(c.line) + "\r\n";
    const ParsedScript s = parseScript(file);
    ASSERT_EQ(s.problems.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(s.problems[i].line, static_cast<int>(i) + 3);
        EXPECT_NE(s.problems[i].message.find(cases[i].message), std::string::npos)
            << cases[i].line << ": " << s.problems[i].message;
    }
}

TEST(ScriptFile, ProblemsQuoteWhatTheFileHoldsAsReadableText) {
    // A Windows-1251 byte in a field shows as the letter it stands for.
    const ParsedScript s = parseScript("MODBUSOUT=f0,\xD0\xC5\xC3,2,400,0b01;");
    ASSERT_EQ(s.problems.size(), 1u);
    EXPECT_NE(s.problems[0].message.find("\"РЕГ\""), std::string::npos) << s.problems[0].message;
}

// Takes the text to a command, the command to a frame and the frame back through parseRequest, so
// a field lost or swapped on the way shows as a difference from the command.
TEST(ScriptFile, FramesAreWhatTheLinesSay) {
    const ParsedScript s = parseScript("MODBUSOUT=f0,33,2,400,0b01;\nMODBUSIN=e5,7FBC,64;\n");
    ASSERT_EQ(s.commands.size(), 2u);
    for (const ScriptCommand& c : s.commands) {
        const auto request = link::parseRequest(commandFrame(c));
        ASSERT_TRUE(request);
        EXPECT_EQ(request->address, c.address);
        EXPECT_EQ(request->reg, c.reg);
        EXPECT_EQ(request->count, c.registerCount());
        // A read request carries no data on the wire.
        EXPECT_EQ(request->data, c.kind == ScriptCommandKind::Write ? c.data : link::Bytes{});
    }
    // The byte count comes from the data received, 2 here, and not from the 64 bytes asked for.
    EXPECT_EQ(answerLine(s.commands[1], std::vector<std::uint8_t>{0x41, 0x00}),
              "MODBUSIN=E5,7FBC,2,4100;");
}

// The scripts write register 32 with 28, 14 and 2 bytes, and the last gives no family. In the
// second case the block is the second command, so the search must go past the first.
TEST(ScriptFile, TheBlockLineTellsTheFamilyForADryRun) {
    const struct {
        const char* file;
        DecoderFamily family;
    } cases[] = {
        {"MODBUSOUT=d0,32,28,400,00000000000000000000000000000000000000000000000000000000;",
         DecoderFamily::FuelController},
        {"MODBUSOUT=f0,33,2,400,0b01;\nMODBUSOUT=f0,32,14,400,0000000000000000000000000000;",
         DecoderFamily::CardReader},
        {"MODBUSOUT=f0,32,2,400,0000;", DecoderFamily::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scriptDecoderFamily(parseScript(c.file).commands), c.family) << c.file;

    LanguageScope english(app::Language::English);
    const ParsedScript s = parseScript("\n\nMODBUSOUT=f0, 33, 2, 400, 0b01 ;");
    EXPECT_EQ(dryRunText(s.commands[0], DecoderFamily::CardReader),
              "line 3: write register 0033 at address F0, time-out 400 ms\n"
              "  f0 10 00 33 00 01 02 0b 01 6c f7\n"
              "    RS485 interface:\n"
              "     - Address (hex) =  1\n"
              "     - Baud rate, bit/s = 57600\n"
              "     - Format = 8-N-2 (no parity, 2 stops)\n");
}

}  // namespace
}  // namespace zr::scripts
