/*
 * Computes the reflected CRC-32 a byte at a time from a compile-time table, with no final
 * inversion.
 */
#include "core/link/Crc32.h"

#include <array>

namespace zr::link {

namespace {
// Entry 1 comes to 0x77073096 after eight shifts.
constexpr std::array<std::uint32_t, 256> makeTable() {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        t[i] = c;
    }
    return t;
}
constexpr auto kTable = makeTable();
}  // namespace

// Empty data returns `previous` unchanged.
std::uint32_t crc32Continue(std::uint32_t previous, std::span<const std::uint8_t> data) {
    std::uint32_t crc = previous;
    for (std::uint8_t b : data) crc = (crc >> 8) ^ kTable[(crc ^ b) & 0xFF];
    return crc;
}

std::uint32_t crc32NoFinal(std::span<const std::uint8_t> data) { return crc32Continue(0xFFFFFFFFu, data); }

}  // namespace zr::link
