/*
 * Compares the CRC-8, CRC-16 and CRC-32 functions with fixed results, then checks that a checksum
 * continued over a second piece equals the one over the whole. Each result doubles as the running
 * state for the next piece, so data can be summed as it arrives.
 */
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "core/link/Crc16.h"
#include "core/link/Crc32.h"
#include "core/link/Crc8.h"

namespace zr::link {
namespace {

std::vector<std::uint8_t> bytesOf(std::string_view s) { return {s.begin(), s.end()}; }

TEST(Checksum, KnownCheckValues) {
    const auto digits = bytesOf("123456789");
    // CRC-16/MODBUS of "123456789" is 0x4B37; in transmission order 0x374B.
    EXPECT_EQ(crc16(digits), 0x374B);
    EXPECT_EQ(crc8(digits), 0xA1);
    // The common CRC-32 check value is 0xCBF43926; the device's form is its complement.
    EXPECT_EQ(crc32NoFinal(digits), 0xCBF43926u ^ 0xFFFFFFFFu);
    EXPECT_EQ(crc32NoFinal(bytesOf("abc")), 0xCADBBE3Du);
}

TEST(Checksum, Crc16EndsTheReadRequestWith840A) {
    // The result's high byte is sent first, so the complete request ends with 84, then 0A.
    const std::vector<std::uint8_t> request{0x01, 0x03, 0x00, 0x00, 0x00, 0x01};
    EXPECT_EQ(crc16(request), 0x840A);
}

TEST(Checksum, ContinuedFormsEqualTheWholeComputation) {
    const auto all = bytesOf("configurator line check");
    // The text has 23 bytes, so cuts 0 and 23 make the first or the second piece empty.
    for (std::size_t cut : {0u, 1u, 7u, 23u}) {
        const std::span<const std::uint8_t> a(all.data(), cut);
        const std::span<const std::uint8_t> b(all.data() + cut, all.size() - cut);
        EXPECT_EQ(crc16Continue(crc16(a), b), crc16(all)) << cut;
        EXPECT_EQ(crc32Continue(crc32NoFinal(a), b), crc32NoFinal(all)) << cut;
    }
    // 0xFFFF is the starting state, and it reads the same in either byte order.
    EXPECT_EQ(crc16Continue(0xFFFF, all), crc16(all));
}

}  // namespace
}  // namespace zr::link
