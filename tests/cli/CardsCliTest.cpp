// zrctl's card commands: card-number without a device, and the card list read from,
// written to and converted for the simulated devices.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/cards/CardCells.h"
#include "core/cards/CardListFile.h"
#include "core/cards/CardListHeader.h"
#include "core/cards/CardTransfer.h"
#include "core/platform/AtomicFile.h"
#include "core/platform/Cp1251.h"
#include "sim/CardMemory.h"
#include "support/LanguageScope.h"
#include "support/RunProgram.h"
#include "support/SimRig.h"
#include "support/TempDir.h"

namespace zr::cli {
namespace {

using test::runProgram;
using test::SimRig;

test::ProgramResult zrctl(std::vector<std::string> args) {
    args.insert(args.begin(), {"--lang", "en"});
    return runProgram(ZR_ZRCTL_PATH, args);
}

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

std::uint16_t surnameRegister(SimRig& rig) {
    return rig.device.withMemory([](sim::RegisterMemory& m) { return m.word(0x002C); });
}

TEST(CardsCli, CardNumberPrintsTheThreeForms) {
    const struct {
        std::vector<std::string> args;
        const char* number;
    } cases[] = {
        {{"5BB920"}, "6011168"},
        {{"--format", "2", "091.47392"}, "6011168"},
        {{"--format", "0", "091.47392"}, "6011168"},  // the dot selects the dotted form
        {{"--format", "2", "--fixed", "09147392"}, "6011168"},
        {{"--format", "2", "09147392"}, "9147392"},
        {{"--format", "0", "0x5bb920"}, "6011168"},
        {{"--format", "0", "0"}, "0"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"card-number"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto r = zrctl(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out.substr(0, r.out.find('\n')), std::string("number=") + c.number)
            << c.args.back();
    }
    EXPECT_EQ(zrctl({"card-number", "--format", "2", "091.47392"}).out,
              "number=6011168\ndec=6011168\nhex=5bb920\ndotted=091.47392\n");
    const auto bad = zrctl({"card-number", "0x5bb920"});  // "0x0x5bb920" is no number
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.err.find("is not a card number"), std::string::npos);
    EXPECT_EQ(zrctl({"card-number"}).exitCode, 2);
    EXPECT_EQ(zrctl({"card-number", "--format", "3", "1"}).exitCode, 2);
}

TEST(CardsCli, WriteThenReadBackACardListFile) {
    test::TempDir dir;
    const std::string in = dir.file("in.csv");
    {
        test::LanguageScope russian(app::Language::Russian);
        cards::CardList list{
            {.status = 0, .name = "Иванов", .limit = 70000, .number = 0x5bb920, .format = 1},
            {.name = "Petrov", .number = 5, .format = 0}};
        ASSERT_TRUE(platform::writeFileAtomically(
            in, cards::writeCardListFile(cards::cardColumnTitles(), list)));
    }
    SimRig rig(test::setupFor(64), {.openPort = false});  // DUZI-1.25: names and limits
    const auto w = zrctl(rig, {"cards", "write", in, "--names"});
    ASSERT_EQ(w.exitCode, 0) << w.err;
    EXPECT_EQ(w.out, "cards=2\n");
    EXPECT_NE(w.err.find("Card 5bb920: limit 70000 is outside 0..65535, the device gets 4464"),
              std::string::npos);
    EXPECT_NE(w.err.find("Cards written - 2"), std::string::npos) << w.err;
    EXPECT_EQ(surnameRegister(rig), 1);
    // Sorted by number: 5 first. With surnames, 32 bytes per record.
    const auto records = rig.device.cardMemory()->records(false, 0, 2, 32);
    EXPECT_EQ(records[0], 5);
    EXPECT_EQ(std::string(records.begin() + 12, records.begin() + 18), "Petrov");
    EXPECT_EQ(platform::cp1251ToUtf8(std::string(records.begin() + 44, records.begin() + 50)),
              "Иванов");

    const std::string out = dir.file("out.csv");
    const auto r = zrctl(rig, {"cards", "read", "--out", out});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "cards=2\n");
    const std::string text = platform::cp1251ToUtf8(readText(out));
    EXPECT_EQ(text,
              "Status;Type;Name;Card number;Format;Category;Mode;Limit\r\n"
              "Allowed;Card;Petrov;5;Decimal;Driver;One-time;0\r\n"
              "Blocked;Card;Иванов;5bb920;Hex;Driver;One-time;4464\r\n");

    // Without names the device goes back to 12-byte records.
    ASSERT_EQ(zrctl(rig, {"cards", "write", in, "--no-names"}).exitCode, 0);
    EXPECT_EQ(surnameRegister(rig), 0);
}

TEST(CardsCli, AFailedReadWritesNoFileAndAFailedWriteFails) {
    test::TempDir dir;
    SimRig rig(test::setupFor(52), {.openPort = false});
    const std::string list = dir.file("list.txt");
    std::ofstream(list) << "a;x;5bb920\nb;x;abc\nc;x;def\n";
    const auto w = zrctl(rig, {"cards", "write", list});
    ASSERT_EQ(w.exitCode, 0) << w.err;  // hexadecimal: the device's card number output
    EXPECT_EQ(cards::decodeCardListHeader(rig.device.withMemory([](sim::RegisterMemory& m) {
                  return m.bytes(cards::kCurrentList.header, 4);
              }))->count,
              3);

    rig.device.faults().loseCardBlockAnswer = 0;
    const std::string out = dir.file("out.csv");
    const auto r = zrctl(rig, {"cards", "read", "--out", out});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_FALSE(std::filesystem::exists(out));

    rig.device.faults().loseCardBlockAnswer = 0;
    const auto again = zrctl(rig, {"cards", "write", list});
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_NE(again.err.find("Error while writing cards"), std::string::npos) << again.err;
    EXPECT_EQ(again.err.find("Cards written"), std::string::npos);
}

TEST(CardsCli, ConvertBetweenTheFormats) {
    test::TempDir dir;
    const std::string txt = dir.file("list.txt");
    std::ofstream(txt, std::ios::binary) << platform::utf8ToCp1251(
        "Кузнецов;1;0;1;500;2;091.47392\r\nname;0\r\nzero;0;0;0;0;0;0\r\n");
    const std::string csv = dir.file("list.csv");
    auto r = zrctl({"cards", "convert", txt, csv, "--family", "fuel", "--card-format", "1"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // A line without a number is left out and named; a 0 the file holds is a card.
    EXPECT_NE(r.err.find("Rows with an unreadable card number skipped (1): line 2 (no number)"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(platform::cp1251ToUtf8(readText(csv)),
              "Status;Type;Name;Card number;Format;Category;Mode;Limit\r\n"
              "Allowed;Key fob;Кузнецов;091.47392;Decimal with dot;Driver;Per day;500\r\n"
              "Blocked;Card;zero;000.00000;Decimal with dot;Driver;One-time;0\r\n");

    const std::string pro = dir.file("CardListPRO.csv");
    ASSERT_EQ(zrctl({"cards", "convert", csv, pro}).exitCode, 0);
    EXPECT_EQ(platform::cp1251ToUtf8(readText(pro)), "Кузнецов;5bb920\r\nzero;0\r\n");
    const std::string back = dir.file("back.csv");
    ASSERT_EQ(zrctl({"cards", "convert", pro, back}).exitCode, 0);
    EXPECT_NE(platform::cp1251ToUtf8(readText(back)).find("Allowed;Card;Кузнецов;5bb920;Hex;"),
              std::string::npos);

    EXPECT_EQ(zrctl({"cards", "convert", csv, dir.file("out.txt")}).exitCode,
              2);  // text lists are read only
    EXPECT_EQ(zrctl({"cards", "convert", dir.file("missing.csv"), back}).exitCode, 1);
}

// The server software's list holds hexadecimal numbers whatever the device's output: a
// list converted to it reads back as the same cards in a decimal default too.
TEST(CardsCli, ServerSoftwareListReadsBackInADecimalDefault) {
    test::TempDir dir;
    const std::string csv = dir.file("in.csv");
    cards::CardList list{{.name = "a", .number = 0x123456, .format = 1},
                         {.name = "b", .number = 0x5bb920, .format = 1}};
    {
        test::LanguageScope english(app::Language::English);
        std::ofstream(csv, std::ios::binary)
            << cards::writeCardListFile(cards::cardColumnTitles(), list);
    }
    std::filesystem::create_directories(dir.file("pro"));
    const std::string pro = dir.file("pro/CardListPRO.csv");
    ASSERT_EQ(zrctl({"cards", "convert", csv, pro, "--family", "reader"}).exitCode, 0);
    const std::string back = dir.file("back.csv");
    const auto r = zrctl({"cards", "convert", pro, back, "--family", "reader", "--card-format", "0"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(platform::cp1251ToUtf8(readText(back)),
              "Status;Type;Name;Card number;Format;Category;Mode;Limit\r\n"
              "Allowed;Card;a;1193046;Decimal;Driver;One-time;0\r\n"
              "Allowed;Card;b;6011168;Decimal;Driver;One-time;0\r\n");
}

}  // namespace
}  // namespace zr::cli
