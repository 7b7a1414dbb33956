#include <gtest/gtest.h>

#include "core/cards/CardCells.h"
#include "core/cards/CardFileNames.h"
#include "core/cards/CardListFile.h"
#include "core/cards/CardNumber.h"
#include "core/cards/DelimitedText.h"
#include "core/cards/ProList.h"
#include "core/cards/TextList.h"
#include "core/platform/Cp1251.h"
#include "support/LanguageScope.h"
#include "support/SampleCards.h"

namespace zr::cards {
namespace {

using app::Language;
using test::LanguageScope;

CardList sampleList() {
    return test::sampleFuelCards();
}

TEST(DelimitedText, QuotedCellsSurviveTheRoundTrip) {
    const std::vector<DelimitedRow> rows{
        {"plain", "a;b", "say \"hi\"", "two\r\nlines", ""}, {"", ""}, {"last"}};
    const std::string text = writeDelimited(rows, ';');
    EXPECT_EQ(text, "plain;\"a;b\";\"say \"\"hi\"\"\";\"two\r\nlines\";\r\n;\r\nlast\r\n");
    EXPECT_EQ(readDelimited(text, ';'), rows);
    EXPECT_EQ(readDelimited("a;b\r\n\r\nc", ';'),
              (std::vector<DelimitedRow>{{"a", "b"}, {""}, {"c"}}));
    EXPECT_TRUE(readDelimited("", ';').empty());
}

TEST(DelimitedText, FilesAreReadAsUtf8WhenTheyAreElseAsWindows1251) {
    EXPECT_EQ(decodeTextFile("\xEF\xBB\xBFЗаблок."), "Заблок.");
    EXPECT_EQ(decodeTextFile("Заблок."), "Заблок.");
    EXPECT_EQ(decodeTextFile(platform::utf8ToCp1251("Заблок.")), "Заблок.");
}

// A file written in either language reads back as the same cards in either language.
TEST(CardListFile, RoundTripInBothLanguagesOnAFuelController) {
    for (Language written : {Language::Russian, Language::English}) {
        std::string bytes;
        {
            LanguageScope scope(written);
            bytes = writeCardListFile(cardColumnTitles(), sampleList());
        }
        for (Language read : {Language::Russian, Language::English}) {
            LanguageScope scope(read);
            const auto file = readCardListFile(bytes);
            ASSERT_TRUE(file);
            EXPECT_EQ(file->titles[kColNumber],
                      written == Language::Russian ? "Номер карты" : "Card number");
            EXPECT_EQ(recordsFromRows(file->rows, true), sampleList())
                << "written " << int(written) << ", read " << int(read);
        }
    }
}

TEST(CardListFile, WrittenInWindows1251WithTheValueNamesOfTheLanguage) {
    LanguageScope russian(Language::Russian);
    const std::string bytes = writeCardListFile(cardColumnTitles(), {sampleList()[1]});
    EXPECT_EQ(platform::cp1251ToUtf8(bytes),
              "Статус;Тип;Фамилия;Номер карты;Формат;Категория;Режим;Лимит\r\n"
              "Разреш.;Карта;Smith;abcdef;Шестнадцат.;Водитель;На смену;70000\r\n");
    EXPECT_FALSE(platform::isValidUtf8(bytes));
}

TEST(CardListFile, CellsThatNameNothingTakeTheDefaults) {
    CardCells cells;
    cells[kColStatus] = "?";
    cells[kColType] = "";
    cells[kColNumber] = "5bb920";
    cells[kColFormat] = "Hexadecimal";  // not a format name: hexadecimal all the same
    cells[kColCategory] = "Attendant";
    cells[kColMode] = "Weekly";
    cells[kColLimit] = "12x";
    const TInfoRow fuel = recordFromCells(cells, true);
    EXPECT_EQ(fuel.status, 1);
    EXPECT_EQ(fuel.cardType, 1);
    EXPECT_EQ(fuel.number, 6011168u);
    EXPECT_EQ(fuel.format, kFormatHex);
    EXPECT_EQ(fuel.category, 1);
    EXPECT_EQ(fuel.mode, 0);
    EXPECT_EQ(fuel.limit, 0);
    cells[kColLimit] = "500";
    const TInfoRow reader = recordFromCells(cells, false);
    EXPECT_EQ(reader.category, 0);
    EXPECT_EQ(reader.limit, 0);

    const std::vector<CardCells> many(kMaxCards + 5, cells);
    EXPECT_EQ(recordsFromRows(many, true).size(), kMaxCards);
    EXPECT_EQ(recordsFromRows(many, true, 3).size(), 3u);
    EXPECT_FALSE(readCardListFile(""));
}

TEST(ProList, ExportedListReadsBackInTheHexadecimalDefault) {
    const std::string bytes = writeProList(sampleList());
    EXPECT_EQ(platform::cp1251ToUtf8(bytes),
              "\"Петров; \"\"Пётр\"\"\";5bb920\r\nSmith;abcdef\r\n;2a\r\n");
    const auto lines = readProList(bytes, ';');
    ASSERT_TRUE(lines);
    const CardList cards = recordsFromProList(*lines, kFormatHex, true);
    ASSERT_EQ(cards.size(), 3u);
    EXPECT_EQ(cards[0].name, "Петров; \"Пётр\"");
    EXPECT_EQ(cards[0].number, 6011168u);
    EXPECT_EQ(cards[2].number, 42u);
    for (const auto& c : cards) {
        EXPECT_EQ(c.status, 1);
        EXPECT_EQ(c.cardType, 0);
        EXPECT_EQ(c.format, kFormatHex);
    }
    // In a decimal default the hexadecimal text "abcdef" is no number.
    EXPECT_EQ(recordsFromProList(*lines, kFormatDecimal, true)[1].number, 0u);
    EXPECT_FALSE(readProList("", std::nullopt));
}

TEST(ProList, SeparatorIsRecognisedFromTheFirstTwoLines) {
    const struct {
        const char* first;
        const char* second;
        char separator;
    } cases[] = {
        {"Ivanov,5bb920", "Petrov,abc", ','},
        {"Ivanov;5bb920", "Petrov;abc", ';'},
        {"Ivanov\t5bb920", "Petrov\t1", '\t'},
        {"a|b|c", "d|e|f", '|'},
        {"Ivanov-Petrov;1", "Sidorov;2", ';'},  // the minus differs between the lines
        {"a,b;c", "d,e;f", ','},                // equally often: the earlier candidate
        {"a&b&c;d", "e&f&g;h", '&'},            // the most frequent
        {"one line", "", ';'},
    };
    for (const auto& c : cases)
        EXPECT_EQ(detectProSeparator(c.first, c.second), c.separator) << c.first;
    const auto lines = readProList("Ivanov,5bb920\r\nPetrov,abc\r\n", std::nullopt);
    ASSERT_TRUE(lines);
    EXPECT_EQ((*lines)[1].number, "abc");
    // Once an export has fixed the separator, commas are part of the name.
    EXPECT_EQ((*readProList("Ivanov,5bb920\r\nPetrov,abc\r\n", ';'))[0].name, "Ivanov,5bb920");
}

TEST(TextList, FuelControllerLineInTheDottedDefault) {
    const std::string bytes = platform::utf8ToCp1251("Кузнецов;1;0;1;500;2;091.47392\r\n");
    const CardList cards = readTextList(bytes, true, defaultCardFormat(1, 53));
    ASSERT_EQ(cards.size(), 1u);
    const TInfoRow expected{.status = 1,
                            .category = 0,
                            .cardType = 1,
                            .name = "Кузнецов",
                            .limit = 500,
                            .mode = 2,
                            .number = 6011168,
                            .format = kFormatDotted};
    EXPECT_EQ(cards[0], expected);
}

TEST(TextList, LinesFieldsAndTheirLimits) {
    const int hex = defaultCardFormat(2, 52);
    const CardList reader =
        readTextList("a;x;0x5bb920\nb;x;5bb920\r\n\nc;;77;more\nlast without end", false, hex);
    ASSERT_EQ(reader.size(), 4u);
    EXPECT_EQ(reader[0].number, 0u);  // "0x" is put before the text: "0x0x5bb920" is no number
    EXPECT_EQ(reader[1].number, 6011168u);
    EXPECT_EQ(reader[2], (TInfoRow{}));  // an empty line is a card with no name and number 0
    EXPECT_EQ(reader[3].name, "c");
    EXPECT_EQ(reader[3].number, 0x77u);
    EXPECT_EQ(reader[3].format, kFormatHex);

    const CardList fuel = readTextList("n;-1;3;-2;70000;-4;12\nname only\n", true, kFormatDecimal);
    ASSERT_EQ(fuel.size(), 2u);
    EXPECT_EQ(fuel[0].status, 1);
    EXPECT_EQ(fuel[0].category, 1);
    EXPECT_EQ(fuel[0].cardType, 0);
    EXPECT_EQ(fuel[0].limit, 70000);
    EXPECT_EQ(fuel[0].mode, 2);
    EXPECT_EQ(fuel[0].number, 12u);
    EXPECT_EQ(fuel[1].format, kFormatHex);  // no number field: number 0 in hexadecimal

    // Only the first 127 bytes of a line count.
    const std::string longLine = std::string(123, 'n') + ";x;123\n";
    EXPECT_EQ(readTextList(longLine, false, kFormatDecimal)[0].number, 1u);

    std::string many;
    for (std::size_t i = 0; i < kMaxCards + 3; ++i) many += "n;x;1\n";
    EXPECT_EQ(readTextList(many, false, kFormatDecimal).size(), kMaxCards);
}

TEST(CardFileNames, NamesAndEndings) {
    EXPECT_STREQ(cardListFileNames(53).defaultName, "CardListVURE.csv");
    EXPECT_STREQ(cardListFileNames(64).defaultName, "CardListVURE.csv");
    EXPECT_STREQ(cardListFileNames(71).defaultName, "CardListROZU.csv");
    EXPECT_EQ(withCsvEnding("list.CSV"), "list.CSV.csv");
    EXPECT_EQ(withCsvEnding("list.csv"), "list.csv");
    EXPECT_EQ(withCsvEnding("list"), "list.csv");
}

TEST(CardNumber, DefaultFormatFollowsTheOutputSetting) {
    const int expected[] = {0, 2, 1, 0, 1, 0, 0};
    for (int item = 0; item < 7; ++item)
        EXPECT_EQ(defaultCardFormat(item, 52), expected[item]) << item;
    EXPECT_EQ(defaultCardFormat(-1, 53), 0);
    EXPECT_EQ(defaultCardFormat(2, 71), 0);  // the magnetic-tag reader: always decimal
}

}  // namespace
}  // namespace zr::cards
