/*
 * Checks how card numbers are printed, parsed, decoded from a device block and collected in a
 * list. Printing and parsing share a format code: 0 is decimal, 1 hexadecimal, 2 dotted. The block
 * test encodes a number as a device would send it, decodes it, and prints it with the format that
 * comes out. The list tests depend on the order of calls, because a NewCardList remembers the last
 * card seen as well as its rows, so an outcome follows from the offers, removals and resets before
 * it.
 */
#include <gtest/gtest.h>

#include "core/cards/CardNumber.h"
#include "core/cards/NewCards.h"

namespace zr::cards {
namespace {

// The dotted form splits the number at 16 bits: 6011168 = 91 * 65536 + 47392, padded to three and
// five digits as 091.47392. A larger series is printed whole, as 1234 shows, and a format outside
// 0..2, here 7, falls back to decimal.
TEST(CardNumber, ThreeFormsPrintAndReadBack) {
    EXPECT_EQ(formatCardNumber(6011168, 0), "6011168");
    EXPECT_EQ(formatCardNumber(6011168, 1), "5bb920");
    EXPECT_EQ(formatCardNumber(6011168, 2), "091.47392");
    EXPECT_EQ(formatCardNumber(6011168, 7), "6011168");
    EXPECT_EQ(formatCardNumber(1234ull * 65536 + 5, 2), "1234.00005");
    for (int f = 0; f < 3; ++f) EXPECT_EQ(parseCardNumber(formatCardNumber(6011168, f), f), 6011168u) << f;
    EXPECT_EQ(parseCardNumber("1234.00005", 2), 1234ull * 65536 + 5);
}

// The format is a hint that the text can override: a dot selects the dotted form and 0x the
// hexadecimal one, even under format 0. The fixed variant needs no dot and takes the last five
// digits as the low part, so 09147392 splits into 091 and 47392. In 123.45 the part after the dot
// is not five digits long, so the dot is dropped and 12345 is read. A minus sign wraps modulo
// 2^64, which turns -1 into all ones.
TEST(CardNumber, ParsingRules) {
    const struct {
        const char* text;
        int format;
        bool fixed;
        std::uint64_t expected;
    } cases[] = {
        {"091.47392", 0, false, 6011168},  // the dot selects the dotted form
        {"09147392", 2, true, 6011168},
        {"09147392", 2, false, 9147392},
        {"0x5bb920", 1, false, 0},  // "0x" is prepended: "0x0x..." is no number
        {"5BB920", 1, false, 6011168},
        {"0x5bb920", 0, false, 6011168},
        {"1.2.3", 2, false, 0},
        {"123.00045", 2, false, 123ull * 65536 + 45},
        {"123.45", 2, false, 12345},
        {"001.99999", 2, false, 0},  // beyond the series: no number, not 002.34463
        {"001.65535", 2, false, 65536 + 65535},
        {"18446744073709551615", 0, false, 0xFFFFFFFFFFFFFFFFull},  // printed decimal reads back
        {"18446744073709551616", 0, false, 0},
        {"", 0, false, 0},
        {"12a", 0, false, 0},
        {"  42", 0, false, 42},
        {"99999999999999999999", 0, false, 0},
        {"-1", 0, false, 0xFFFFFFFFFFFFFFFFull},
    };
    for (const auto& c : cases) {
        const auto got = c.fixed ? parseCardNumberFixed(c.text, c.format) : parseCardNumber(c.text, c.format);
        EXPECT_EQ(got, c.expected) << c.text << " / " << c.format;
    }
}

// The try forms tell a text that is no number from one that reads as 0.
TEST(CardNumber, UnreadableTextsAreToldFromZero) {
    EXPECT_EQ(tryParseCardNumber("0", 0), 0u);
    EXPECT_EQ(tryParseCardNumber("000.00000", 0), 0u);
    EXPECT_EQ(tryParseCardNumber("0", 1), 0u);
    EXPECT_EQ(tryParseCardNumberFixed("0", 2), 0u);
    EXPECT_EQ(tryParseCardNumberFixed("09147392", 2), 6011168u);
    // The plain parser returns 0 for such texts, so a caller that must tell them from card 0 needs
    // the try form.
    const std::pair<const char*, int> unreadable[] = {
        {"", 0}, {"", 1}, {"", 2}, {"12a", 0}, {"0x5bb920", 1}, {"1.2.3", 2}, {"001.99999", 0},
    };
    for (const auto& [text, format] : unreadable)
        EXPECT_EQ(tryParseCardNumber(text, format), std::nullopt) << text << " / " << format;
    EXPECT_EQ(tryParseCardNumberFixed("0199999", 2), std::nullopt);
    // The round trip reaches past 48 bits and into the top bit, so decimal and hexadecimal must
    // carry the full unsigned 64-bit range.
    for (std::uint64_t n : {0ull, 6011168ull, 0xFFFFFFFFFFFFull, 0x8000000000000000ull, ~0ull})
        for (int f = 0; f < 2; ++f)
            EXPECT_EQ(tryParseCardNumber(formatCardNumber(n, f), f), n) << n << " / " << f;
}

// The device numbers its forms differently from the program: its 0 prints as dotted, its 2 as
// decimal. In the legacy dotted form the hexadecimal digits of the value are the decimal digits of
// the card, so 0x9147392 is read as 091.47392, which is 6011168.
TEST(NewCards, DecodesTheThreeFormsAndTheLegacyForm) {
    const struct {
        const char* name;
        std::uint64_t sent;
        int deviceForm;
        bool legacy;
        std::uint64_t number;
        const char* shown;
    } cases[] = {
        {"dotted", 6011168, 0, false, 6011168, "091.47392"},
        {"legacy dotted", 0x9147392, 0, true, 6011168, "091.47392"},
        {"hexadecimal", 6011168, 1, false, 6011168, "5bb920"},
        {"decimal", 6011168, 2, false, 6011168, "6011168"},
        {"legacy flag leaves hexadecimal alone", 6011168, 1, true, 6011168, "5bb920"},
    };
    for (const auto& c : cases) {
        const auto card = decodeNewCardBlock(encodeNewCardBlock(c.sent, c.deviceForm), c.legacy);
        EXPECT_EQ(card.number, c.number) << c.name;
        EXPECT_EQ(formatCardNumber(card.number, card.format), c.shown) << c.name;
    }
}

// Type 52 follows the first check box at version 0 already. Types 64 and 53 follow the second,
// from versions 124 and 130 on. Type 71 ignores both.
TEST(NewCards, LegacyFormFollowsTypeVersionAndCheckBoxes) {
    EXPECT_TRUE(legacyDottedInUse(52, 0, true, false));
    EXPECT_FALSE(legacyDottedInUse(52, 0, false, true));
    EXPECT_TRUE(legacyDottedInUse(64, 124, false, true));
    EXPECT_FALSE(legacyDottedInUse(64, 123, false, true));
    EXPECT_TRUE(legacyDottedInUse(53, 130, false, true));
    EXPECT_FALSE(legacyDottedInUse(53, 129, true, true));
    EXPECT_FALSE(legacyDottedInUse(71, 300, true, true));
}

TEST(NewCards, HeldCardOnceThenDuplicateThenNewAfterDeletion) {
    NewCardList list;
    const TInputRow a{100, 0};
    const TInputRow b{200, 1};
    EXPECT_EQ(list.offer(a).outcome, NewCardList::Outcome::Added);
    EXPECT_EQ(list.offer(a).outcome, NewCardList::Outcome::Nothing);  // held on the reader
    // Number 0 means that no card is present. It adds no row but clears the last card seen, so the
    // next offer of the same card is judged against the list again.
    EXPECT_EQ(list.offer({0, 0}).outcome, NewCardList::Outcome::Nothing);
    const auto again = list.offer(a);  // taken away and presented again
    EXPECT_EQ(again.outcome, NewCardList::Outcome::AlreadyListed);
    EXPECT_EQ(again.index, 0u);
    EXPECT_EQ(list.offer(b).index, 1u);
    list.removeRows({0});
    EXPECT_EQ(list.rows(), std::vector<TInputRow>{b});
    // b was the last seen; deleting resets that, so b counts again (and is listed).
    EXPECT_EQ(list.offer(b).outcome, NewCardList::Outcome::AlreadyListed);
    list.removeRows({0});
    EXPECT_EQ(list.offer(b).outcome, NewCardList::Outcome::Added);
}

TEST(NewCards, CardLyingOnTheDeviceIsTakenAfterIdentification) {
    NewCardList list;
    list.offer({0xFFFFFFFFFFull, 1});
    list.forgetLastSeen();
    EXPECT_EQ(list.offer({5, 1}).outcome, NewCardList::Outcome::Added);
    // Forgetting clears only the last card seen, not the rows. Card 5 is therefore reported as
    // listed, where a card still held would give Nothing.
    list.forgetLastSeen();
    EXPECT_EQ(list.offer({5, 1}).outcome, NewCardList::Outcome::AlreadyListed);
}

}  // namespace
}  // namespace zr::cards
