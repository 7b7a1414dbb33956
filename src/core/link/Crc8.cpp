/*
 * Computes the loader check byte with one table lookup per input byte, from a 256-entry table
 * filled at compile time.
 */
#include "core/link/Crc8.h"

#include <array>

namespace zr::link {

namespace {
constexpr std::array<std::uint8_t, 256> makeTable() {
    std::array<std::uint8_t, 256> t{};
    for (unsigned i = 0; i < 256; ++i) {
        std::uint8_t c = static_cast<std::uint8_t>(i);
        // 0x8C is 0x31 with its bits reversed, since bits leave at the low end; entry 1 becomes
        // 0x5E.
        for (int k = 0; k < 8; ++k) c = (c & 1) ? static_cast<std::uint8_t>((c >> 1) ^ 0x8C) : static_cast<std::uint8_t>(c >> 1);
        t[i] = c;
    }
    return t;
}
constexpr auto kTable = makeTable();
}  // namespace

std::uint8_t crc8(std::span<const std::uint8_t> data) {
    std::uint8_t crc = 0;
    for (std::uint8_t b : data) crc = kTable[crc ^ b];
    return crc;
}

}  // namespace zr::link
