// The update server's messages and the names they carry.
#include <gtest/gtest.h>

#include "core/firmware/ImageName.h"
#include "core/firmware/UpdateMessages.h"
#include "core/link/Crc32.h"
#include "core/link/Crc8.h"

namespace zr::firmware {
namespace {

const link::Bytes kImage{1, 2, 3, 4, 5};

// Length and CRC are taken from `kImage`, so an answer built here matches a download of that
// image. The default ID 77 is the one the tests pass as the ID sent.
QueryAnswer answerFor(const std::string& name, std::uint32_t id = 77) {
    return {id, name, static_cast<std::uint32_t>(kImage.size()), link::crc32NoFinal(kImage),
            1600000000};
}

TEST(UpdateMessages, TheQueryRequestIsTwentyNineBytesWithItsCrcAndLineEnd) {
    const link::Bytes q = encodeQueryRequest({123456, "DOZE-01.28;"});
    ASSERT_EQ(q.size(), kQueryRequestSize);
    EXPECT_EQ(q[0], 0x2B);
    // Counts the bytes from 10 up to the CRC-8: 26 - 10 = 16, which is the name field. The
    // download request follows the same rule with 38 - 10 = 28.
    EXPECT_EQ(q[1], 16);
    // The number travels low byte first: 123456 is 0x01E240, sent as 40 E2 01.
    EXPECT_EQ(q[5] | (q[6] << 8) | (q[7] << 16), 123456);
    EXPECT_EQ(q[9], 0);
    EXPECT_EQ(std::string(q.begin() + 10, q.begin() + 21), "DOZE-01.28;");
    EXPECT_EQ(q[21], 0);
    EXPECT_EQ(q[26], link::crc8(std::span(q).first(26)));
    EXPECT_EQ(q[27], 0x0D);
    EXPECT_EQ(q[28], 0x0A);
    EXPECT_EQ(decodeQueryRequest(q)->name, "DOZE-01.28;");
    // At most 15 characters of a name travel: the field keeps its terminating zero.
    EXPECT_EQ(decodeQueryRequest(encodeQueryRequest({1, "0123456789ABCDEFGH"}))->name,
              "0123456789ABCDE");
}

TEST(UpdateMessages, AQueryAnswerCountsOnlyWithItsStartCrcKindAndTheIdSent) {
    const link::Bytes good = encodeQueryAnswer(answerFor("DOZE-01.30"));
    ASSERT_EQ(good.size(), kQueryAnswerSize);
    const auto a = decodeQueryAnswer(good, 77);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->name, "DOZE-01.30");
    EXPECT_EQ(a->length, kImage.size());
    EXPECT_EQ(a->crc, link::crc32NoFinal(kImage));
    EXPECT_EQ(a->time, 1600000000u);

    EXPECT_FALSE(decodeQueryAnswer(good, 78)) << "another ID";
    // Flips one bit and leaves the CRC-8 as it was. To reach a check other than the CRC, the
    // caller has to recompute byte 38.
    auto spoilt = [&](std::size_t at) {
        link::Bytes b = good;
        b[at] ^= 0x01;
        return b;
    };
    EXPECT_FALSE(decodeQueryAnswer(spoilt(0), 77)) << "start";
    EXPECT_FALSE(decodeQueryAnswer(spoilt(38), 77)) << "CRC-8";
    // With the CRC-8 made right again, only the kind in byte 9 is left to cause the refusal.
    link::Bytes kind = spoilt(9);
    kind[38] = link::crc8(std::span(kind).first(38));
    EXPECT_FALSE(decodeQueryAnswer(kind, 77)) << "kind";
    // The closing bytes may hold anything, as shown below, but they must be present.
    EXPECT_FALSE(decodeQueryAnswer(std::span(good).first(40), 77)) << "short";
    // Bytes 1..4 and 39..40 are not examined.
    link::Bytes loose = spoilt(2);
    // Byte 2 lies under the CRC-8, so the sum is renewed. Byte 40 comes after it and can change
    // freely.
    loose[38] = link::crc8(std::span(loose).first(38));
    loose[40] = 0;
    EXPECT_TRUE(decodeQueryAnswer(loose, 77));
}

TEST(UpdateMessages, ADownloadAnswerMustNameTheSameVersionAndCarryTheImagesCrc) {
    const QueryAnswer query = answerFor("DOZE-01.30");
    const link::Bytes good = encodeDownloadAnswer(77, "DOZE-01.30", kImage);
    ASSERT_EQ(good.size(), kImage.size() + kDownloadOverhead);
    EXPECT_EQ(decodeDownloadAnswer(good, query), kImage);
    // Another family's name of the same version still counts: only the version must agree.
    EXPECT_TRUE(decodeDownloadAnswer(encodeDownloadAnswer(77, "VAZA-1.30", kImage), query));

    // Versions are compared as numbers, so 1.30 and 01.30 agree. 01.31 fails for its number, and
    // ABCD fails for its unknown type code although its number is right.
    EXPECT_FALSE(decodeDownloadAnswer(encodeDownloadAnswer(77, "DOZE-01.31", kImage), query));
    EXPECT_FALSE(decodeDownloadAnswer(encodeDownloadAnswer(77, "ABCD-01.30", kImage), query));
    link::Bytes crc = good;
    // The image's CRC starts right after the last image byte, so this damages the CRC and leaves
    // the image whole.
    crc[kDownloadImageOffset + kImage.size()] ^= 1;
    EXPECT_FALSE(decodeDownloadAnswer(crc, query));
    link::Bytes length = good;
    length[1] ^= 1;
    EXPECT_FALSE(decodeDownloadAnswer(length, query));
    EXPECT_FALSE(decodeDownloadAnswer(std::span(good).first(good.size() - 1), query));
}

TEST(UpdateMessages, TheDownloadRequestRepeatsNameLengthAndTime) {
    const link::Bytes r = encodeDownloadRequest({5, "DUZI-01.25", 2048, 1700000000});
    ASSERT_EQ(r.size(), kDownloadRequestSize);
    EXPECT_EQ(r[1], 28);
    EXPECT_EQ(r[9], 4);
    EXPECT_EQ(r[38], link::crc8(std::span(r).first(38)));
    const auto d = decodeDownloadRequest(r);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->name, "DUZI-01.25");
    EXPECT_EQ(d->length, 2048u);
    EXPECT_EQ(d->time, 1700000000u);
    // `requestSize` tells from the bytes which of the two requests it has, so a receiver can learn
    // how long the message should be.
    EXPECT_EQ(requestSize(r), kDownloadRequestSize);
    EXPECT_EQ(requestSize(encodeQueryRequest({5, "x"})), kQueryRequestSize);
}

// An accepted name becomes a file name in the image store, so path separators, `..` and extra
// extensions must fail. Signs and blanks are listed because common number parsers accept them,
// which means the digits need a check of their own. The number of digits is free only up to a
// point: the 14-character name passes, the 16-character one does not.
TEST(ImageNames, OnlyATypeCodeDashMajorDotMinorMayNameAFile) {
    for (const char* good : {"DOZE-01.30", "VAZA-2.17", "ZOVA-02.13", "VIVO-0.0", "DUZI-123456.78"})
        EXPECT_TRUE(isSafeImageName(good)) << good;
    for (const char* bad :
         {"../x", "DOZE-01.30/..", "DOZE-01.30\\x", "DOZE/../01.30", "..", "", "XXXX-01.30",
          "doze-01.30", "DOZE-01", "DOZE-01.", "DOZE-.30", "DOZE-01.30.eraw", "DOZE-01.3a",
          "DOZE-+1.30", "DOZE- 1.30", "DOZE-1234567.890", "DOZE_01.30"})
        EXPECT_FALSE(isSafeImageName(bad)) << bad;
}

TEST(ImageNames, VersionsCompareMajorFirst) {
    EXPECT_EQ(versionAfterDash("DOZE-01.30"), (ImageVersion{1, 30}));
    EXPECT_EQ(typedVersion("DUZI-2.5"), (ImageVersion{2, 5}));
    EXPECT_FALSE(typedVersion("ABCD-2.5"));
    // The device gives its version as major * 100 + minor, so 128 is 1.28. An equal version is not
    // older. 205 against 1.99 and 199 against 2.0 would both come out wrong if the minor number
    // were compared first.
    EXPECT_TRUE(deviceIsOlder(128, {1, 30}));
    EXPECT_FALSE(deviceIsOlder(130, {1, 30}));
    EXPECT_FALSE(deviceIsOlder(205, {1, 99}));
    EXPECT_TRUE(deviceIsOlder(199, {2, 0}));
}

}  // namespace
}  // namespace zr::firmware
