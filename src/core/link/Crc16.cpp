/*
 * Computes the Modbus CRC a byte at a time from a table built at compile time, swapping bytes on
 * the way in and out.
 */
#include "core/link/Crc16.h"

#include <array>

namespace zr::link {

namespace {

// Each entry is one byte run through eight shifts; entry 1 comes to 0xC0C1.
constexpr std::array<std::uint16_t, 256> makeTable() {
    std::array<std::uint16_t, 256> t{};
    for (unsigned i = 0; i < 256; ++i) {
        std::uint16_t c = static_cast<std::uint16_t>(i);
        for (int k = 0; k < 8; ++k) c = (c & 1) ? static_cast<std::uint16_t>((c >> 1) ^ 0xA001) : static_cast<std::uint16_t>(c >> 1);
        t[i] = c;
    }
    return t;
}

constexpr auto kTable = makeTable();

// 0x840A becomes 0x0A84, and back.
constexpr std::uint16_t swapBytes(std::uint16_t v) {
    return static_cast<std::uint16_t>((v >> 8) | (v << 8));
}

}  // namespace

std::uint16_t crc16Continue(std::uint16_t previous, std::span<const std::uint8_t> data) {
    std::uint16_t crc = swapBytes(previous);  // back to arithmetic order
    for (std::uint8_t b : data) crc = static_cast<std::uint16_t>((crc >> 8) ^ kTable[(crc ^ b) & 0xFF]);
    return swapBytes(crc);
}

// 0xFFFF reads the same swapped.
std::uint16_t crc16(std::span<const std::uint8_t> data) { return crc16Continue(0xFFFF, data); }

}  // namespace zr::link
