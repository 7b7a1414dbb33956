// The payloads of the loader's image commands and the frames they travel in.
#include <gtest/gtest.h>

#include "core/firmware/LoaderPayloads.h"
#include "core/link/Crc32.h"
#include "core/link/LoaderConstants.h"
#include "core/link/LoaderFrame.h"

namespace zr::firmware {
namespace {

// Only the top byte is widened before its shift: a byte of 0x80 or more shifted by 24 would not
// fit in a signed int, while the lower three always fit. The caller must make sure that four bytes
// exist from `at`.
std::uint32_t le32(const link::Bytes& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) |
           (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

const link::Bytes kAbc{'a', 'b', 'c'};

// The layout is 16 bytes of zero-padded version text, then length, CRC and compile time as
// little-endian words: 16 + 3 * 4 = 28. Length and CRC describe the payload, which itself travels
// separately in blocks.
TEST(LoaderPayloads, TheHeaderCarriesVersionLengthTheLoadersCrcAndCompileTime) {
    const link::Bytes h = buildImageHeader("DOZE-01.30", kAbc, 0x01020304);
    ASSERT_EQ(h.size(), 28u);
    EXPECT_EQ(std::string(h.begin(), h.begin() + 10), "DOZE-01.30");
    EXPECT_TRUE(std::all_of(h.begin() + 10, h.begin() + 16, [](auto b) { return b == 0; }));
    EXPECT_EQ(le32(h, 16), 3u);
    EXPECT_EQ(le32(h, 20), 0xCADBBE3Du);  // the complement of the common 0x352441C2
    EXPECT_EQ(le32(h, 24), 0x01020304u);
    EXPECT_EQ(parseImageHeader(h)->crc, 0xCADBBE3Du);
}

// A cut text fills the whole field and leaves no terminating zero, so a reader must stop at 16
// bytes.
TEST(LoaderPayloads, AVersionTextLongerThanSixteenBytesIsCut) {
    const link::Bytes h = buildImageHeader("DOZE-01.30-and-more-text", kAbc, 0);
    EXPECT_EQ(parseImageHeader(h)->version, "DOZE-01.30-and-m");
}

TEST(LoaderPayloads, ABlockCarriesOffsetLengthBytesAndTheirCrc) {
    const link::Bytes b = buildImageBlock("VAZA-02.17", 504, kAbc);
    ASSERT_EQ(b.size(), 28u + 3);
    EXPECT_EQ(le32(b, 16), 504u);
    EXPECT_EQ(le32(b, 20), 3u);
    EXPECT_EQ(link::Bytes(b.begin() + 24, b.begin() + 27), kAbc);
    // The CRC follows the data at 24 + 3 = 27 and covers the data alone: it equals the header's
    // CRC over the same three bytes, whatever the version and offset.
    EXPECT_EQ(le32(b, 27), 0xCADBBE3Du);
    const auto parsed = parseImageBlock(b);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->offset, 504u);
    EXPECT_EQ(parsed->data, kAbc);
    EXPECT_EQ(parsed->version, "VAZA-02.17");
}

// The frame adds 11 bytes to its payload: 28 + 11 = 39 for the header and 28 + 504 + 11 = 543 for
// a full block. That leaves 8 bytes for the restart code.
TEST(LoaderPayloads, FrameSizesOfHeaderFullBlockAndRestart) {
    const link::Bytes payload(504, 0x11);
    EXPECT_EQ(
        link::buildLoaderRequest(0xF0, link::kLoaderCmdHeader, buildImageHeader("V", payload, 0), 0)
            .size(),
        39u);
    EXPECT_EQ(
        link::buildLoaderRequest(0xF0, link::kLoaderCmdBlock, buildImageBlock("V", 0, payload), 0)
            .size(),
        543u);
    EXPECT_EQ(
        link::buildLoaderRequest(0xF0, link::kLoaderCmdRestart, link::kLoaderRestartCode, 0).size(),
        19u);
}

TEST(LoaderPayloads, PayloadsOfTheWrongShapeAreNotTaken) {
    link::Bytes block = buildImageBlock("V", 0, kAbc);
    block[20] = 4;  // claims a byte more than it carries
    EXPECT_FALSE(parseImageBlock(block));
    // 27 bytes is one less than a block's fixed fields need. A header must have exactly 28, so 29
    // is refused as well.
    EXPECT_FALSE(parseImageBlock(link::Bytes(27, 0)));
    EXPECT_FALSE(parseImageHeader(link::Bytes(27, 0)));
    EXPECT_FALSE(parseImageHeader(link::Bytes(29, 0)));
}

}  // namespace
}  // namespace zr::firmware
