/*
 * Exercises the ways card lists enter and leave the program: the titled card list file, the
 * two-column list of names and numbers, and the plain text list. The readers split the text into
 * rows or lines, then turn these into CardList records and collect rows with unreadable numbers as
 * SkippedRow entries with their line in the file. The titles and value names depend on the current
 * language, which LanguageScope sets for a block. A number is read by the format that goes with
 * it, except in the two-column list, where it is always hexadecimal.
 */
#include <gtest/gtest.h>

#include "core/cards/CardCells.h"
#include "core/cards/CardFileNames.h"
#include "core/cards/CardListFile.h"
#include "core/cards/CardNumber.h"
#include "core/cards/DelimitedText.h"
#include "core/cards/ImportedCards.h"
#include "core/cards/ProList.h"
#include "core/cards/TextList.h"
#include "core/platform/Cp1251.h"
#include "support/LanguageScope.h"
#include "support/SampleCards.h"

namespace zr::cards {
namespace {

using app::Language;
using test::LanguageScope;

// The names are chosen to be awkward: the first contains a semicolon and quotes, and the third
// card has none. Their numbers are 5bb920, abcdef and 2a in hexadecimal.
CardList sampleList() {
    return test::sampleFuelCards();
}

TEST(DelimitedText, QuotedCellsSurviveTheRoundTrip) {
    const std::vector<DelimitedRow> rows{
        {"plain", "a;b", "say \"hi\"", "two\r\nlines", ""}, {"", ""}, {"last"}};
    const std::string text = writeDelimited(rows, ';');
    // A cell is quoted when it holds the separator, a quote or a line break, and quotes inside are
    // doubled. Each row ends with CR LF, the last one too.
    EXPECT_EQ(text, "plain;\"a;b\";\"say \"\"hi\"\"\";\"two\r\nlines\";\r\n;\r\nlast\r\n");
    EXPECT_EQ(readDelimited(text, ';'), rows);
    // A blank line gives a row with one empty cell, not no row, so that callers can keep count;
    // the last row needs no line end.
    EXPECT_EQ(readDelimited("a;b\r\n\r\nc", ';'),
              (std::vector<DelimitedRow>{{"a", "b"}, {""}, {"c"}}));
    EXPECT_TRUE(readDelimited("", ';').empty());
    std::vector<std::size_t> lines;
    readDelimited("a\r\n\"b\r\nc\";d\r\n\r\ne", ';', &lines);
    EXPECT_EQ(lines, (std::vector<std::size_t>{1, 2, 4, 5}));  // a quoted line break spans two
}

TEST(DelimitedText, FilesAreReadAsUtf8WhenTheyAreElseAsWindows1251) {
    EXPECT_EQ(decodeTextFile("\xEF\xBB\xBFЗаблок."), "Заблок.");
    EXPECT_EQ(decodeTextFile("Заблок."), "Заблок.");
    // In Windows-1251 the first two letters are the bytes C7 E0. C7 would open a two-byte UTF-8
    // sequence, but E0 cannot continue one, so the text is not valid UTF-8 and the fallback
    // applies.
    EXPECT_EQ(decodeTextFile(platform::utf8ToCp1251("Заблок.")), "Заблок.");
}

// A file written in either language reads back as the same cards in either language.
TEST(CardListFile, RoundTripInBothLanguagesOnAFuelController) {
    for (Language written : {Language::Russian, Language::English}) {
        std::string bytes;
        {
            // The scope ends with this block, so the file is finished before another language is
            // set for reading.
            LanguageScope scope(written);
            bytes = writeCardListFile(cardColumnTitles(), sampleList());
        }
        for (Language read : {Language::Russian, Language::English}) {
            LanguageScope scope(read);
            // The titles come back in the language the file was written in, whatever the current
            // one. The value names in the cells must therefore be recognised in both languages.
            const auto file = readCardListFile(bytes);
            ASSERT_TRUE(file);
            EXPECT_EQ(file->titles[kColNumber],
                      written == Language::Russian ? "Номер карты" : "Card number");
            // The second argument says that the device is a fuel controller, whose cards keep
            // category, mode and limit.
            EXPECT_EQ(recordsFromFile(*file, true).cards, sampleList())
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
    // The Cyrillic bytes are not valid UTF-8, and this is what lets the reader recognise the
    // encoding.
    EXPECT_FALSE(platform::isValidUtf8(bytes));
}

TEST(CardListFile, CellsThatNameNothingTakeTheDefaults) {
    // An unreadable cell does not cost the row, unlike an unreadable number. Status "?" and an
    // empty type become 1, the mode "Weekly" becomes 0, and "12x" gives a limit of 0 rather than
    // 12.
    CardCells cells;
    cells[kColStatus] = "?";
    cells[kColType] = "";
    cells[kColNumber] = "5bb920";
    cells[kColFormat] = "Hexadecimal";  // not a format name: hexadecimal all the same
    cells[kColCategory] = "Attendant";
    cells[kColMode] = "Weekly";
    cells[kColLimit] = "12x";
    const TInfoRow fuel = recordFromCells(cells, true).value();
    EXPECT_EQ(fuel.status, 1);
    EXPECT_EQ(fuel.cardType, 1);
    EXPECT_EQ(fuel.number, 6011168u);
    EXPECT_EQ(fuel.format, kFormatHex);
    EXPECT_EQ(fuel.category, 1);
    EXPECT_EQ(fuel.mode, 0);
    EXPECT_EQ(fuel.limit, 0);
    cells[kColLimit] = "500";
    // The same cells read for a card reader: category and limit are set to 0 although the cells
    // hold "Attendant" and "500".
    const TInfoRow reader = recordFromCells(cells, false).value();
    EXPECT_EQ(reader.category, 0);
    EXPECT_EQ(reader.limit, 0);

    // Rows beyond kMaxCards are cut off without an error, and the optional third argument sets a
    // lower limit.
    const std::vector<CardCells> many(kMaxCards + 5, cells);
    EXPECT_EQ(recordsFromRows(many, true).cards.size(), kMaxCards);
    EXPECT_EQ(recordsFromRows(many, true, 3).cards.size(), 3u);
    EXPECT_FALSE(readCardListFile(""));
}

// A number that cannot be read leaves its row out, named by its line in the file (a
// quoted line break makes a row span two lines); a blank line holds no card at all.
TEST(CardListFile, RowsWithUnreadableNumbersAreLeftOutAndNamed) {
    LanguageScope english(Language::English);
    const std::string bytes =
        "Status;Type;Name;Card number;Format;Category;Mode;Limit\r\n"
        "Allowed;Card;\"two\r\nlines\";5bb920;Hex;Driver;One-time;0\r\n"
        "Allowed;Card;bad hex;0x5bb920;Hex;Driver;One-time;0\r\n"
        "\r\n"
        "Allowed;Card;zero;0;Decimal;Driver;One-time;0\r\n"
        "Allowed;Card;empty;;Decimal;Driver;One-time;0\r\n"
        "Allowed;Card;beyond the series;001.99999;Decimal with dot;Driver;One-time;0\r\n"
        "Allowed;Card;top bit;18446744073709551615;Decimal;Driver;One-time;0\r\n";
    const auto file = readCardListFile(bytes);
    ASSERT_TRUE(file);
    const ImportedCards read = recordsFromFile(*file, true);
    // An ASSERT and not an EXPECT, since the next lines index into the list.
    ASSERT_EQ(read.cards.size(), 3u);
    EXPECT_EQ(read.cards[0].number, 6011168u);
    EXPECT_EQ(read.cards[1].name, "zero");  // a 0 the file holds is a card
    EXPECT_EQ(read.cards[1].number, 0u);
    EXPECT_EQ(read.cards[2].number, ~0ull);  // the largest number printed reads back
    EXPECT_EQ(read.skipped, (std::vector<SkippedRow>{{4, "0x5bb920"}, {7, ""}, {8, "001.99999"}}));
    EXPECT_EQ(
        skippedRowsText(read.skipped),
        "Rows with an unreadable card number skipped (3): line 4 \"0x5bb920\", line 7 (no number), "
        "line 8 \"001.99999\"");
}

TEST(ImportedCards, SummaryNamesTenRowsAndCountsTheRest) {
    std::vector<SkippedRow> rows;
    // Twelve rows, of which the first has a number of 30 characters and the second gets a tab. The
    // summary cuts the first after 24 characters, shows the tab as a question mark, names ten rows
    // and counts the other two.
    for (std::size_t i = 1; i <= 12; ++i) rows.push_back({i, i == 1 ? std::string(30, 'z') : "x"});
    rows[1].number = "a\tb";
    LanguageScope russian(Language::Russian);
    const std::string text = skippedRowsText(rows);
    const std::string start = "Пропущены строки с нечитаемым номером карты (12): строка 1 \"" +
                              std::string(24, 'z') + "…\", строка 2 \"a?b\"";
    // rfind with position 0 can match only at the start of the text, so this is a test for a
    // prefix.
    EXPECT_EQ(text.rfind(start, 0), 0u) << text;
    EXPECT_NE(text.find("строка 10 \"x\" и ещё 2"), std::string::npos) << text;
    EXPECT_EQ(text.find("строка 11"), std::string::npos);
    EXPECT_EQ(skippedRowsText({}), "");
}

// The list's numbers are hexadecimal by its definition: whatever the device's default
// format, an exported list reads back as the same cards, shown in that format.
TEST(ProList, ExportedListReadsBackInEveryDefaultFormat) {
    CardList list = sampleList();
    // 123456 has no letters, so a reader that used the default format would take it for a decimal
    // number and get a different card.
    list.push_back({.name = "big", .number = 0x123456, .format = 0});
    list.push_back({.name = "letters", .number = 0x5bb920, .format = 2});
    const std::string bytes = writeProList(list);
    EXPECT_EQ(platform::cp1251ToUtf8(bytes),
              "\"Петров; \"\"Пётр\"\"\";5bb920\r\nSmith;abcdef\r\n;2a\r\nbig;123456\r\n"
              "letters;5bb920\r\n");
    // Once with the separator given and once with it detected from the text; both must give the
    // same cards, although the first name contains a semicolon itself.
    for (const std::optional<char> separator : {std::optional<char>(';'), std::optional<char>()}) {
        const auto lines = readProList(bytes, separator);
        ASSERT_TRUE(lines);
        for (int item = 0; item <= 5; ++item) {
            const int format = defaultCardFormat(item, 52);
            const ImportedCards read = recordsFromProList(*lines, format);
            EXPECT_TRUE(read.skipped.empty());
            ASSERT_EQ(read.cards.size(), list.size()) << item;
            for (std::size_t i = 0; i < list.size(); ++i) {
                EXPECT_EQ(read.cards[i].name, list[i].name);
                EXPECT_EQ(read.cards[i].number, list[i].number)
                    << "item " << item << ", card " << i;
                EXPECT_EQ(read.cards[i].format, format);
                // The list holds just names and numbers, so status and type are fixed values. The
                // type is 0 here, while the card list file takes 1 for a type it cannot read.
                EXPECT_EQ(read.cards[i].status, 1);
                EXPECT_EQ(read.cards[i].cardType, 0);
            }
        }
    }
    EXPECT_FALSE(readProList("", std::nullopt));
}

TEST(ProList, LinesWithUnreadableNumbersAreLeftOutAndNamed) {
    const auto lines =
        readProList("a;0x5bb920\r\nb;5BB920\r\n\r\nc;\r\nd;00\r\n\"e\r\nf\";12g\r\n", ';');
    ASSERT_TRUE(lines);
    const ImportedCards read = recordsFromProList(*lines, kFormatDecimal);
    ASSERT_EQ(read.cards.size(), 2u);
    EXPECT_EQ(read.cards[0].number, 6011168u);
    EXPECT_EQ(read.cards[1].number, 0u);  // "00" is a zero the file holds
    EXPECT_EQ(read.skipped, (std::vector<SkippedRow>{{1, "0x5bb920"}, {4, ""}, {6, "12g"}}));
}

TEST(ProList, SeparatorIsRecognisedFromTheFirstTwoLines) {
    // A candidate must occur equally often in both lines, and among those the most frequent wins.
    // In "a&b&c;d" the ampersand occurs twice and the semicolon once, so the ampersand is taken.
    // With no candidate the answer is a semicolon.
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
    // After the name come status, category, type, limit, mode and number. The format is not in the
    // line; it is the default for output setting 1 on type 53, which is the dotted one: 91 * 65536
    // + 47392 = 6011168.
    const CardList cards = readTextList(bytes, true, defaultCardFormat(1, 53)).cards;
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
    // For a card reader the number is the third field and anything after it is ignored. Lines may
    // end with LF or CR LF. Text after the last line end is not a line, so "last without end"
    // shows up neither as a card nor as skipped.
    const ImportedCards reader = readTextList(
        "a;x;0x5bb920\nb;x;5bb920\r\n\nc;;77;more\nd\n0;;0\nlast without end", false, hex);
    ASSERT_EQ(reader.cards.size(), 3u);
    EXPECT_EQ(reader.cards[0].number, 6011168u);
    EXPECT_EQ(reader.cards[1].name, "c");
    EXPECT_EQ(reader.cards[1].number, 0x77u);
    EXPECT_EQ(reader.cards[1].format, kFormatHex);
    EXPECT_EQ(reader.cards[2].number, 0u);  // a 0 the file holds
    // "0x" is put before the text: "0x0x5bb920" is no number; "d" has no number field;
    // the empty line holds no card.
    EXPECT_EQ(reader.skipped, (std::vector<SkippedRow>{{1, "0x5bb920"}, {5, ""}}));

    // Values outside the range of a field do not reject the line: status -1 becomes 1, category 3
    // becomes 1, type -2 becomes 0 and mode -4 becomes 2. The limit 70000 is kept as it is.
    const ImportedCards fuel =
        readTextList("n;-1;3;-2;70000;-4;12\nname only\n", true, kFormatDecimal);
    ASSERT_EQ(fuel.cards.size(), 1u);
    EXPECT_EQ(fuel.cards[0].status, 1);
    EXPECT_EQ(fuel.cards[0].category, 1);
    EXPECT_EQ(fuel.cards[0].cardType, 0);
    EXPECT_EQ(fuel.cards[0].limit, 70000);
    EXPECT_EQ(fuel.cards[0].mode, 2);
    EXPECT_EQ(fuel.cards[0].number, 12u);
    EXPECT_EQ(fuel.skipped, (std::vector<SkippedRow>{{2, ""}}));

    // A dotted number within its series, and one beyond it.
    const ImportedCards dotted =
        readTextList("a;x;001.65535\nb;x;001.99999\n", false, kFormatDotted);
    ASSERT_EQ(dotted.cards.size(), 1u);
    // The series 001 counts 65536 and 65535 is the highest number in it, so the card is 131071.
    EXPECT_EQ(dotted.cards[0].number, 65536u + 65535u);
    EXPECT_EQ(dotted.skipped, (std::vector<SkippedRow>{{2, "001.99999"}}));

    // Only the first 127 bytes of a line count.
    const std::string longLine = std::string(123, 'n') + ";x;123\n";
    // 123 letters and ";x;" make 126 bytes, so just the first digit of 123 fits and the number is
    // 1.
    EXPECT_EQ(readTextList(longLine, false, kFormatDecimal).cards[0].number, 1u);

    std::string many;
    for (std::size_t i = 0; i < kMaxCards + 3; ++i) many += "n;x;1\n";
    EXPECT_EQ(readTextList(many, false, kFormatDecimal).cards.size(), kMaxCards);
}

// The ending is compared with its case, so "list.CSV" gets a second one. Fuel controllers and the
// magnetic-tag reader have their own default names.
TEST(CardFileNames, NamesAndEndings) {
    EXPECT_STREQ(cardListFileNames(53).defaultName, "CardListVURE.csv");
    EXPECT_STREQ(cardListFileNames(64).defaultName, "CardListVURE.csv");
    EXPECT_STREQ(cardListFileNames(71).defaultName, "CardListROZU.csv");
    EXPECT_EQ(withCsvEnding("list.CSV"), "list.CSV.csv");
    EXPECT_EQ(withCsvEnding("list.csv"), "list.csv");
    EXPECT_EQ(withCsvEnding("list"), "list.csv");
}

// The index is the output setting and the value the format: 0 decimal, 1 hexadecimal, 2 dotted.
// Settings without a format of their own, and -1 for none chosen, give decimal.
TEST(CardNumber, DefaultFormatFollowsTheOutputSetting) {
    const int expected[] = {0, 2, 1, 0, 1, 0, 0};
    for (int item = 0; item < 7; ++item)
        EXPECT_EQ(defaultCardFormat(item, 52), expected[item]) << item;
    EXPECT_EQ(defaultCardFormat(-1, 53), 0);
    EXPECT_EQ(defaultCardFormat(2, 71), 0);  // the magnetic-tag reader: always decimal
}

}  // namespace
}  // namespace zr::cards
