// The ".eraw" image file: checksum, the checks of Parse image in their order, and the
// packed compile time.
#include <gtest/gtest.h>

#include "core/app/Language.h"
#include "core/firmware/ImageFile.h"
#include "support/CaptureLog.h"

namespace zr::firmware {
namespace {

using link::Bytes;

// Multiplying by 7, an odd number, makes the pattern repeat only after 256 bytes: 3, 10, 17 and so
// on, wrapping from 255 at index 36 to 6 at index 37. A payload cut or shifted by a few bytes
// therefore compares unequal.
Bytes payloadOf(std::size_t n) {
    Bytes p(n);
    for (std::size_t i = 0; i < n; ++i) p[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return p;
}

// Passing `std::nullopt` as the date builds a file without a date block, which is different from a
// date text that can't be decoded. The view handed on points into the `date` parameter, which
// lives until the call has returned.
Bytes image(const std::string& version, std::optional<std::string> date = "14.03.2021 10:20:30",
            std::size_t payload = 100) {
    const Bytes p = payloadOf(payload);
    return buildImageFile(version, date ? std::optional<std::string_view>(*date) : std::nullopt, p);
}

// Needed after a deliberate change so that the file gets past the checksum and reaches the check
// under test. The old sum needs no clearing first, because `imageChecksum` counts bytes 4..5 as
// zero. The low byte goes first.
void restamp(Bytes& file) {
    const std::uint16_t sum = imageChecksum(file);
    file[4] = static_cast<std::uint8_t>(sum);
    file[5] = static_cast<std::uint8_t>(sum >> 8);
}

// Keeps the result of one parse together with the lines that parse logged, so a test can compare
// the two.
struct Checked {
    ImageCheck check;
    test::CaptureLog log;
};

// The default target type 53 is 0x35, the type that takes DOZE images, and serial 1000 is far
// below the limit from which card readers need a minimum version. Each call has its own log, so
// line counts belong to a single parse.
std::unique_ptr<Checked> check(const Bytes& file, ImageTarget target = {53, 1000}) {
    auto c = std::make_unique<Checked>();
    c->check = parseImage(file, target, c->log);
    return c;
}

class ImageFileTest : public ::testing::Test {
  protected:
    // The refusals are compared as English text, and the language is set globally. Without this,
    // the test that switches to Russian would change the result of tests run after it.
    void SetUp() override { app::setLanguage(app::Language::English); }
};

TEST_F(ImageFileTest, ChecksumAddsLittleEndianWordsWithEndAroundCarryAndAnOddLastByteAsLowByte) {
    // 0xFFFF + 0x0002 carries out of bit 15 and comes back in: 0x0002; the odd byte 0x05
    // adds as 0x0005. Bytes 4..5 count as zero whatever they hold.
    const Bytes file{0xFF, 0xFF, 0x02, 0x00, 0xAA, 0xBB, 0x00, 0x00, 0x05};
    EXPECT_EQ(imageChecksum(file), 0x0007);
}

TEST_F(ImageFileTest, ChecksumOfLongFilesCoversOnlyTheLengthModulo65536) {
    // With 8 bytes of lengths and checksum and 10 of version text, the file has 18 + 65577 = 65595
    // bytes, so only the first 59 are summed. The 40 extra bytes put the end of the covered part
    // inside the payload, so neither flip below touches a length or the version text.
    Bytes file = image("DOZE-01.30", std::nullopt, 65537 + 40);
    restamp(file);
    const std::size_t covered = file.size() % 65536;
    const std::uint16_t before = imageChecksum(file);
    file[covered + 10] ^= 0x5A;  // beyond the covered bytes: the file still checks
    EXPECT_EQ(imageChecksum(file), before);
    EXPECT_TRUE(check(file)->check.accepted);
    file[covered - 1] ^= 0x5A;  // within them: it does not
    EXPECT_NE(imageChecksum(file), before);
    EXPECT_EQ(check(file)->check.refusal, "Firmware file checksum error");
}

TEST_F(ImageFileTest, AnAcceptedImageShowsItsVersionAndDateAndKeepsItsPayload) {
    const auto c = check(image("DOZE-01.30"));
    ASSERT_TRUE(c->check.accepted);
    EXPECT_EQ(c->check.versionField, "DOZE-01.30");
    EXPECT_EQ(c->check.dateField, "14.03.2021 10:20:30");
    ASSERT_TRUE(c->check.image);
    EXPECT_EQ(c->check.image->payload, payloadOf(100));
    // The text has the day first, the structure the year first: 14.03.2021 becomes {2021, 3, 14}.
    EXPECT_EQ(c->check.image->compileTime, (CompileTime{2021, 3, 14, 10, 20, 30}));
    // Exactly one line means that neither a refusal nor a date complaint was logged beside the
    // version.
    ASSERT_EQ(c->log.lines().size(), 1u);
    EXPECT_EQ(c->log.lines()[0].text, "Firmware DOZE-01.30");
    EXPECT_EQ(c->log.lines()[0].colour, app::kLogInfo);
}

TEST_F(ImageFileTest, BrokenFilesAreRefusedWithTheirRedLine) {
    struct Case {
        const char* what;
        std::function<void(Bytes&)> spoil;
        const char* refusal;
    };
    // The cases also fix the order of the checks. The first three leave the old checksum in place
    // and still get the size refusal, so the size is checked before the checksum. The last two
    // restamp the file, so only the check of the text lengths is left to refuse it.
    const Case cases[] = {
        {"length word one short", [](Bytes& f) { --f[0]; }, "Invalid firmware file size"},
        {"a byte missing", [](Bytes& f) { f.pop_back(); }, "Invalid firmware file size"},
        {"shorter than a header", [](Bytes& f) { f.resize(5); }, "Invalid firmware file size"},
        {"payload byte changed", [](Bytes& f) { f.back() ^= 1; }, "Firmware file checksum error"},
        {"version text past the end",
         [](Bytes& f) {
             // Bytes 6..7 hold the length of the version text; 0xFFFF claims 65535 bytes in a file
             // of under 200.
             f[6] = 0xFF;
             f[7] = 0xFF;
             restamp(f);
         },
         "Invalid firmware file size"},
        {"date text past the end",
         [](Bytes& f) {
             f[18] = 0xFF;  // the date length after the 10-byte version text
             f[19] = 0xFF;
             restamp(f);
         },
         "Invalid firmware file size"},
    };
    for (const auto& c : cases) {
        // Built anew for each case, so one spoiling never adds to another.
        Bytes file = image("DOZE-01.30");
        c.spoil(file);
        const auto r = check(file);
        EXPECT_FALSE(r->check.accepted) << c.what;
        EXPECT_EQ(r->check.refusal, c.refusal) << c.what;
        EXPECT_EQ(r->log.count(c.refusal), 1) << c.what;
        EXPECT_FALSE(r->check.image) << c.what;
    }
}

// A mismatch of type is not reported as an error: `refusal` stays empty and nothing is logged in
// the error colour. A caller must therefore test `accepted`, since an empty refusal does not mean
// success.
TEST_F(ImageFileTest, AnImageOfAnotherTypeShowsQuestionMarksWithoutARedLine) {
    const auto r = check(image("VAZA-02.17"), {53, 1000});
    EXPECT_FALSE(r->check.accepted);
    EXPECT_EQ(r->check.versionField, "?????");
    EXPECT_FALSE(r->check.dateField);
    EXPECT_TRUE(r->check.refusal.empty());
    for (const auto& line : r->log.lines()) EXPECT_NE(line.colour, app::kLogError) << line.text;
}

// Two types, 0x3F and 0x47, share the ZOVA prefix. Serial 0 and the versions chosen keep clear of
// the minimum version rules, so the prefix alone decides here.
TEST_F(ImageFileTest, TheTypeOfTheDeviceDecidesTheVersionPrefix) {
    const struct {
        std::uint8_t type;
        const char* version;
    } cases[] = {{0x34, "VAZA-02.20"}, {0x35, "DOZE-01.31"}, {0x3F, "ZOVA-02.20"},
                 {0x47, "ZOVA-02.20"}, {0x40, "DUZI-01.25"}, {0x48, "VIVO-02.20"}};
    for (const auto& c : cases) {
        EXPECT_TRUE(check(image(c.version), {c.type, 0})->check.accepted) << c.version;
        EXPECT_FALSE(check(image("XXXX-02.20"), {c.type, 0})->check.accepted) << int(c.type);
    }
}

// The limits are exclusive: the version named in the message is itself refused and the next one
// passes. For type 0x3F the rule starts at serial 8143133; one below it, even 01.00 is taken.
// Serial 0xFFFFFFFF guards the unsigned comparison, as a signed one would see -1 and skip the
// rule.
TEST_F(ImageFileTest, MinimumVersionsOfTheTagReaderAndOfLaterCardReaders) {
    const struct {
        std::uint8_t type;
        std::uint32_t serial;
        const char* version;
        const char* refusal;  // empty: accepted
    } cases[] = {
        {0x47, 0, "ZOVA-02.13", "Version must be higher than ZOVA-02.13"},
        {0x47, 0, "ZOVA-02.14", ""},
        {0x3F, 8143132, "ZOVA-01.00", ""},
        {0x3F, 8143133, "ZOVA-01.07", "Version must be higher than ZOVA-01.07"},
        {0x3F, 8143133, "ZOVA-01.08", ""},
        {0x3F, 0xFFFFFFFF, "ZOVA-01.07", "Version must be higher than ZOVA-01.07"},
    };
    for (const auto& c : cases) {
        const auto r = check(image(c.version), {c.type, c.serial});
        EXPECT_EQ(r->check.accepted, std::string(c.refusal).empty())
            << c.version << " " << c.serial;
        EXPECT_EQ(r->check.refusal, c.refusal) << c.version << " " << c.serial;
        // The version field shows the text either way.
        EXPECT_EQ(r->check.versionField, c.version);
    }
}

// Only the wording changes with the language. The image is still matched by its ZOVA prefix, while
// the Russian text says DIZO; serial 9000000 lies above the 8143133 limit.
TEST_F(ImageFileTest, TheRussianRefusalsNameTheirOwnModelPrefix) {
    app::setLanguage(app::Language::Russian);
    EXPECT_EQ(check(image("ZOVA-02.13"), {0x47, 0})->check.refusal,
              "Версия должна быть выше DIZO-02.13");
    EXPECT_EQ(check(image("ZOVA-01.07"), {0x3F, 9000000})->check.refusal,
              "Версия должна быть выше DIZO-01.07");
}

TEST_F(ImageFileTest, AnUndecodableCompileDateIsLoggedButTheImageIsAccepted) {
    // In turn: a day that February lacks, an hour past 23, a missing time, and no date at all.
    for (const char* date :
         {"31.02.2021 10:20:30", "14.03.2021 24:00:00", "14.03.2021", "yesterday"}) {
        const auto r = check(image("DOZE-01.30", date));
        EXPECT_TRUE(r->check.accepted) << date;
        EXPECT_EQ(r->log.count("Firmware compile time decode error"), 1) << date;
        EXPECT_FALSE(r->check.dateField) << date;
        ASSERT_TRUE(r->check.image);
        EXPECT_FALSE(r->check.image->compileTime) << date;
        // The payload starts where the length of the date text says, so unreadable date text does
        // not shift it.
        EXPECT_EQ(r->check.image->payload, payloadOf(100)) << date;
    }
}

TEST_F(ImageFileTest, TheBytesAfterTheVersionTextAreThePayloadUnlessBit31IsSet) {
    Bytes withDate = image("DOZE-01.30", "01.01.2020 00:00:00", 4);
    EXPECT_EQ(check(withDate)->check.image->payload, payloadOf(4));
    // The same bytes with bit 31 cleared: the date block is payload now.
    withDate[3] &= 0x7F;
    // Byte 3 is the top byte of the little-endian length word and is covered by the checksum, so
    // clearing its top bit makes the old sum wrong.
    restamp(withDate);
    const auto r = check(withDate);
    ASSERT_TRUE(r->check.accepted);
    // The 2-byte date length, the 19 characters of date text and the 4 original bytes: 25 in all.
    EXPECT_EQ(r->check.image->payload.size(), 2 + 19 + 4u);
    EXPECT_FALSE(r->check.image->compileTime);
}

// The limit applies to the payload and not to the file, which is longer by its lengths, checksum
// and texts. It is inclusive: exactly `kMaxPayload` passes and one byte more is refused.
TEST_F(ImageFileTest, APayloadOfOneMebibyteIsTheLargestAccepted) {
    const auto largest = check(image("DOZE-01.30", "01.01.2020 00:00:00", kMaxPayload));
    EXPECT_TRUE(largest->check.accepted);
    EXPECT_EQ(largest->check.image->payload.size(), kMaxPayload);
    const auto larger = check(image("DOZE-01.30", "01.01.2020 00:00:00", kMaxPayload + 1));
    EXPECT_FALSE(larger->check.accepted);
    EXPECT_EQ(larger->check.refusal, "Firmware is too large");
}

TEST_F(ImageFileTest, PackedCompileTimeCountsThirtyOneDayMonths) {
    // A missing time packs to a fixed value of its own. It is not 0, which stands for the start of
    // 2009.
    EXPECT_EQ(packCompileTime(std::nullopt), 791447296u);
    EXPECT_EQ(packCompileTime(CompileTime{2009, 1, 1, 0, 0, 0}), 0u);
    // 5 years, 2 months, 3 days, 4:05:06 of that calendar.
    EXPECT_EQ(packCompileTime(CompileTime{2014, 3, 4, 4, 5, 6}),
              5u * 32140800 + 2u * 2678400 + 3u * 86400 + 4 * 3600 + 5 * 60 + 6);
    // The last second before 2009 of that calendar wraps round to the top.
    EXPECT_EQ(packCompileTime(CompileTime{2008, 12, 31, 23, 59, 59}), 0xFFFFFFFFu);
}

// Fields may lack leading zeros, blanks may precede the date or repeat before the time, and text
// after the seconds is ignored. The values are still checked: 29 February needs a leap year, a
// five-digit year fails, and a day too big for 32 bits is refused instead of wrapping to a valid
// one.
TEST_F(ImageFileTest, CompileDatesReadAsTheScanPatternReadsThem) {
    EXPECT_EQ(parseCompileDate("1.2.2020 3:4:5"), (CompileTime{2020, 2, 1, 3, 4, 5}));
    EXPECT_EQ(parseCompileDate(" 29.02.2024   23:59:59 trailing"),
              (CompileTime{2024, 2, 29, 23, 59, 59}));
    EXPECT_FALSE(parseCompileDate("29.02.2023 00:00:00"));
    EXPECT_FALSE(parseCompileDate("01.01.10000 00:00:00"));
    EXPECT_FALSE(parseCompileDate("99999999999.01.2020 00:00:00"));
    // Writing pads each field to two digits, so formatted text is uniform although reading is
    // lenient.
    EXPECT_EQ(formatCompileTime({2021, 3, 4, 5, 6, 7}), "04.03.2021 05:06:07");
}

}  // namespace
}  // namespace zr::firmware
