/*
 * Checks the byte layout of a card record, the sorted list of such records with its checksum and
 * header, and the rule for which devices support surnames. A record becomes a 32-byte image:
 * number in bytes 0..7, attribute word in 8..11, name in 12..31. prepareCardImages sorts the list
 * it is given before encoding, and the checksum is then taken over the images in that order.
 * Encoding can also shorten the name in the caller's record, so the record afterwards matches what
 * the device holds.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "core/cards/CardList.h"
#include "core/cards/CardListHeader.h"
#include "core/cards/CardRecord.h"
#include "core/cards/SurnameMode.h"
#include "support/CaptureLog.h"
#include "support/LanguageScope.h"
#include "support/ScopedEnv.h"

namespace zr::cards {
namespace {

// Reads the attribute word, lowest byte first. The cast keeps the top byte unsigned, since
// shifting it as an int would put bit 31, set in the worked example, into the sign.
std::uint32_t wordOf(const CardImage& image) {
    return image[8] | (image[9] << 8) | (image[10] << 16) |
           (static_cast<std::uint32_t>(image[11]) << 24);
}

TEST(CardImage, AttributeWordOfTheWorkedExample) {
    TInfoRow r;
    r.status = 1;
    r.category = 1;
    r.cardType = 0;
    r.format = 2;
    r.mode = 1;
    r.extra = 0;
    r.limit = 500;
    r.number = 0x0102030405060708ull;
    const CardImage image = encodeCardImage(r, false);
    // Status and category take the top two bits. Format 2 in bits 27..28 sets bit 28, mode 1 in
    // bits 24..26 sets bit 24, and the limit fills the low 16 bits.
    EXPECT_EQ(wordOf(image), (1u << 31) | (1u << 30) | (1u << 28) | (1u << 24) | 500u);
    const CardImage numberFirst{8, 7, 6, 5, 4, 3, 2, 1};
    EXPECT_TRUE(std::equal(image.begin(), image.begin() + 8, numberFirst.begin()));
}

// Format and mode have more bit patterns than meanings, so decoding wraps them modulo 3: a stored
// 3 gives format 0, and a stored 5 gives mode 2. An unexpected pattern therefore never leads past
// a table of three entries.
TEST(CardImage, CodedFieldsDecodeModuloTheirTables) {
    CardImage image{};
    image[11] = 0x18 | 0x05;  // bits 27..28 = 3, bits 24..26 = 5
    image[10] = 0xAB;         // extra
    image[8] = 0x34;
    image[9] = 0x12;
    const TInfoRow r = decodeCardImage(image, false);
    EXPECT_EQ(r.format, 0);
    EXPECT_EQ(r.mode, 2);
    EXPECT_EQ(r.extra, 0xAB);
    EXPECT_EQ(r.limit, 0x1234);
    EXPECT_EQ(r.status, 0);
}

// The limit has 16 bits in the image, so 70000 comes back as 70000 - 65536 = 4464. The name
// returns only when both directions are told that surnames are in use.
TEST(CardImage, RoundTripKeepsEveryFieldAndTheLowLimitBits) {
    TInfoRow r{0, 1, 1, "Иванов", 70000, 0x5A, 2, 0xFFFFFFFFFFFFFFFFull, 0};
    TInfoRow expected = r;
    expected.limit = 70000 & 0xFFFF;  // 4464
    EXPECT_EQ(decodeCardImage(encodeCardImage(r, true), true), expected);
    expected.name.clear();
    EXPECT_EQ(decodeCardImage(encodeCardImage(r, false), false), expected);
}

TEST(CardImage, NameBytesFollowTheSurnameMode) {
    TInfoRow r;
    r.name = "Сидоров";
    const CardImage without = encodeCardImage(r, false);
    EXPECT_TRUE(
        std::all_of(without.begin() + 12, without.end(), [](std::uint8_t b) { return b == 0; }));
    const CardImage with = encodeCardImage(r, true);
    // The device stores names in Windows-1251, one byte per letter, while the program holds them
    // in UTF-8. The zero at the end is the padding after a name shorter than 20 bytes.
    const std::uint8_t cp1251[] = {0xD1, 0xE8, 0xE4, 0xEE, 0xF0, 0xEE, 0xE2, 0};
    EXPECT_TRUE(std::equal(std::begin(cp1251), std::end(cp1251), with.begin() + 12));
}

TEST(CardImage, EveryNameByteSurvivesTheWayThroughTheProgram) {
    // A read list's checksum is computed over the images of the decoded cards: a name
    // byte that changed on the way would make every such list disagree with the device.
    for (int first = 1; first < 256; first += 20) {
        CardImage image{};
        for (int i = 0; i < 20; ++i)
            image[static_cast<std::size_t>(12 + i)] =
                static_cast<std::uint8_t>(std::min(255, first + i));
        TInfoRow r = decodeCardImage(image, true);
        EXPECT_EQ(encodeCardImage(r, true), image) << first;
    }
}

// The cut is at 20 characters, not 20 UTF-8 bytes, which would leave about half of a Cyrillic
// name. A name that fills the field has no terminator, so decoding must stop at the end of the
// image.
TEST(CardImage, LongNameIsCutInTheRecordAndFillsAllTwentyBytes) {
    TInfoRow r;
    r.name = "Константинопольский-Ю";  // 21 characters, two bytes each in UTF-8
    const CardImage image = encodeCardImage(r, true);
    EXPECT_EQ(r.name, "Константинопольский-");
    EXPECT_NE(image[31], 0);  // no terminating zero
    EXPECT_EQ(decodeCardImage(image, true).name, r.name);

    TInfoRow ascii;
    ascii.name = std::string(25, 'W');
    encodeCardImage(ascii, true);
    EXPECT_EQ(ascii.name, std::string(20, 'W'));
    TInfoRow kept;
    kept.name = std::string(25, 'W');
    encodeCardImage(kept, false);  // without surnames the record keeps its name
    EXPECT_EQ(kept.name.size(), 25u);
}

// Cards with equal numbers keep their order, as the two cards numbered 5 show. Compared as signed,
// 0x8000000000000001 would be negative and come first instead of last.
TEST(CardList, SortIsStableAndUnsigned) {
    CardList list;
    for (auto [number, name] : std::initializer_list<std::pair<std::uint64_t, const char*>>{
             {300, "a"},
             {0x8000000000000001ull, "top"},
             {5, "first five"},
             {70000, "b"},
             {5, "second five"}})
        list.push_back({.name = name, .number = number});
    sortByNumber(list);
    std::vector<std::string> names;
    for (const auto& r : list) names.push_back(r.name);
    EXPECT_EQ(names, (std::vector<std::string>{"first five", "second five", "a", "b", "top"}));
}

TEST(CardList, ImagesAreOfTheSortedListAndLimitsOutsideTheRegisterAreNamed) {
    CardList list{{.limit = 70000, .number = 0x5bb920, .format = 1}, {.number = 5, .format = 0}};
    const auto images = prepareCardImages(list, false);
    ASSERT_EQ(images.size(), 2u);
    // The caller's list is sorted too, so images[i] belongs to list[i] afterwards. The card with
    // limit 70000 has moved from index 0 to index 1.
    EXPECT_EQ(list[0].number, 5u);
    EXPECT_EQ(decodeCardImage(images[1], false).limit, 4464);

    // The expected text is English, so the language is fixed for the rest of the test. The warning
    // prints the number in the card's own format, here hexadecimal.
    test::LanguageScope english(app::Language::English);
    test::CaptureLog log;
    warnAboutLimits(list, log);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text,
              "Card 5bb920: limit 70000 is outside 0..65535, the device gets 4464");
    EXPECT_EQ(log.lines()[0].colour, app::kLogError);
}

TEST(CardListHeader, ChecksumBytesAndTheirPrintedForm) {
    // CRC-16/MODBUS of the card images 5 (blocked, decimal) and 6011168 (allowed, hex),
    // 12 bytes each, is 0x94DE: stored 94 DE, printed "de94".
    CardList list{{.status = 1, .number = 6011168, .format = 1},
                  {.status = 0, .number = 5, .format = 0}};
    // The list is written with the larger number first. Preparing it puts card 5 in front, and the
    // checksum depends on that order. 12 is the length of an image without its name.
    const auto images = prepareCardImages(list, false);
    const std::uint16_t crc = cardListChecksum(images, 12);
    EXPECT_EQ(crc, 0x94DE);
    EXPECT_EQ(checksumText(crc), "de94");
    EXPECT_EQ(checksumText(0x4B37), "374b");

    const CardListHeader header{0x01020304, 45, 0x4B37};
    const auto bytes = encodeCardListHeader(header);
    // Time and count are stored low byte first but the checksum high byte first, so 45 becomes 45,
    // 0 while 0x4B37 becomes 4B 37.
    const std::array<std::uint8_t, 8> expected{0x04, 0x03, 0x02, 0x01, 45, 0, 0x4B, 0x37};
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(decodeCardListHeader(bytes), header);
    EXPECT_FALSE(decodeCardListHeader(std::span(bytes).first(7)));

    // CRC-16/MODBUS starts from 0xFFFF, so an empty list, which feeds it no bytes, leaves FF FF.
    const auto empty = encodeCardListHeader({0, 0, cardListChecksum({}, 12)});
    EXPECT_EQ(empty[6], 0xFF);
    EXPECT_EQ(empty[7], 0xFF);
}

TEST(CardListHeader, TimeIsTheLocalWallClockCountedAsUtc) {
    {
        // POSIX zone strings count westwards, so -3 lies east of UTC. The inner block ends before
        // the last tzset, so that the call sees the restored variable.
        test::ScopedEnv zone("TZ", "XYZ-3");  // three hours east of UTC, no summer time
        tzset();
        const auto noonUtc =
            std::chrono::system_clock::from_time_t(1704110400);  // 2024-01-01 12:00 UTC
        EXPECT_EQ(headerTimeOf(noonUtc), 1704110400u + 3 * 3600);
        // The offset is already in the stored count, so printing must not apply the zone again:
        // 12:00 UTC is stored as 15:00 and shown as 15:00.
        EXPECT_EQ(headerTimeText(1704110400u + 3 * 3600), "01.01.2024  15:00:00 ");
    }
    tzset();  // the zone the test run had before
}

// Before identification surnames count as supported whatever the type. After it each type has its
// own threshold, such as 126 for type 53 and 217 for type 52, while types 71 and 72 are refused
// even at high versions.
TEST(SurnameMode, SupportFollowsTypeAndVersionOnceADeviceIsIdentified) {
    const struct {
        bool identified;
        std::uint8_t type;
        int version;
        bool supported;
    } cases[] = {
        {false, 0, 0, true},   {true, 53, 126, true},  {true, 53, 125, false},
        {true, 64, 118, true}, {true, 52, 216, false}, {true, 52, 217, true},
        {true, 63, 218, true}, {true, 72, 217, false}, {true, 71, 300, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(surnamesSupported(c.identified, c.type, c.version), c.supported)
            << int(c.type) << " " << c.version;
}

}  // namespace
}  // namespace zr::cards
