#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

namespace zr::config::wire {

// How values sit in register data as it travels: a 16-bit register value high byte
// first; 32-bit values and floats as the device's memory image, least-significant byte
// first.
inline std::uint16_t word(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>((b[at] << 8) | b[at + 1]);
}
inline void putWord(std::span<std::uint8_t> b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v >> 8);
    b[at + 1] = static_cast<std::uint8_t>(v);
}
inline std::uint32_t dword(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16) |
           (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
inline void putDword(std::span<std::uint8_t> b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline float float32(std::span<const std::uint8_t> b, std::size_t at) {
    return std::bit_cast<float>(dword(b, at));
}
inline void putFloat32(std::span<std::uint8_t> b, std::size_t at, float v) {
    putDword(b, at, std::bit_cast<std::uint32_t>(v));
}

}  // namespace zr::config::wire
