/*
 * Checks the frames exchanged with the loader: building and parsing requests, accepting or
 * refusing answers, recognising search answers, and the time stamp that requests carry. The tests
 * build good frames with the library's own builders and then damage single bytes, so each refusal
 * starts from a frame known to be accepted. Every frame ends in a CRC-8 over all the bytes before
 * it, which means a deliberate change needs a new CRC if some other check is to be the one that
 * fails.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "core/link/Crc8.h"
#include "core/link/LoaderConstants.h"
#include "core/link/LoaderFrame.h"

namespace zr::link {
namespace {

TEST(LoaderFrame, RequestLayoutAndLengths) {
    const Bytes payload(28, 0xAA);
    const Bytes header = buildLoaderRequest(0xF0, kLoaderCmdHeader, payload, 0x01020304);
    // Ten bytes come before the payload and one CRC byte after it: 10 + 28 + 1 = 39. Length and
    // send time are stored low byte first.
    ASSERT_EQ(header.size(), 39u);
    EXPECT_EQ(header[0], 0x31);
    EXPECT_EQ(header[1], 0xF0);
    EXPECT_EQ(header[2], 0x82);
    EXPECT_EQ(header[3], 39);
    EXPECT_EQ(header[4], 0);
    EXPECT_EQ((Bytes{header[5], header[6], header[7], header[8]}), (Bytes{4, 3, 2, 1}));
    EXPECT_EQ(header[9], kLoaderCmdHeader);
    EXPECT_EQ(header.back(), crc8(std::span(header).first(38)));

    // 543 does not fit in one byte, which is why the length field takes bytes 3 and 4.
    EXPECT_EQ(buildLoaderRequest(1, kLoaderCmdBlock, Bytes(28 + 504), 0).size(), 543u);
    EXPECT_EQ(buildLoaderRequest(1, kLoaderCmdRestart, kLoaderRestartCode, 0).size(), 19u);
    EXPECT_EQ(buildLoaderRequest(0xFF, kLoaderCmdSearch, {}, 0).size(), 11u);

    const auto parsed = parseLoaderRequest(header);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->sendTime, 0x01020304u);
    EXPECT_EQ(parsed->payload, payload);
}

TEST(LoaderFrame, AnswerChecks) {
    const Bytes ok = buildLoaderAnswer(0xF0, 52, kLoaderCmdBlock, Bytes{kLoaderAccepted});
    ASSERT_EQ(ok.size(), 9u);
    const auto a = checkLoaderAnswer(ok, 0xF0);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->command, kLoaderCmdBlock);
    EXPECT_EQ(a->data, Bytes{kLoaderAccepted});

    Bytes badCrc = ok;
    badCrc.back() ^= 1;
    Bytes longer = ok;
    longer[3] = 10;  // length field beyond what arrived
    Bytes withTail = ok;
    // The CRC is found through the length field, not at the end of the buffer.
    withTail.push_back(0x55);  // extra bytes after the frame do not matter
    EXPECT_FALSE(checkLoaderAnswer(ok, 0xF1));
    EXPECT_FALSE(checkLoaderAnswer(badCrc, 0xF0));
    EXPECT_FALSE(checkLoaderAnswer(longer, 0xF0));
    EXPECT_FALSE(checkLoaderAnswer(Bytes(ok.begin(), ok.begin() + 5), 0xF0));
    EXPECT_TRUE(checkLoaderAnswer(withTail, 0xF0));
}

TEST(LoaderFrame, SearchAnswerNeedsSignatureAndCrc) {
    const Bytes answer = buildSearchAnswer(0xD3, 53);
    ASSERT_EQ(answer.size(), 9u);
    const auto found = checkSearchAnswer(answer);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->address, 0xD3);
    EXPECT_EQ(found->typeCode, 53);
    Bytes wrongSignature = answer;
    wrongSignature[7] ^= 0x10;
    // With the CRC made right again, only the signature can cause the refusal.
    wrongSignature[8] = crc8(std::span(wrongSignature).first(8));
    Bytes wrongCrc = answer;
    wrongCrc[8] ^= 1;
    EXPECT_FALSE(checkSearchAnswer(wrongSignature));
    EXPECT_FALSE(checkSearchAnswer(wrongCrc));
}

TEST(LoaderFrame, SendTimeCountsLocalSecondsFrom2014) {
    std::tm t{};
    t.tm_year = 2014 - 1900;
    t.tm_mon = 0;
    t.tm_mday = 2;
    t.tm_hour = 1;
    t.tm_min = 2;
    t.tm_sec = 3;
    // A negative value lets mktime work out whether daylight saving time applies.
    t.tm_isdst = -1;
    const auto when = std::chrono::system_clock::from_time_t(std::mktime(&t));
    // One full day has passed since 1 January, plus 01:02:03, which makes 90123 seconds.
    EXPECT_EQ(loaderSendTime(when), 86400u + 3600u + 120u + 3u);
}

}  // namespace
}  // namespace zr::link
