#pragma once

#include <cstdint>

namespace zr::config::bits {

// Small helpers for the bit fields of 16-bit registers.
constexpr bool test(std::uint16_t value, int n) {
    return ((value >> n) & 1u) != 0;
}
constexpr std::uint16_t flag(bool on, int n) {
    return on ? static_cast<std::uint16_t>(1u << n) : 0;
}
// `width` bits of `value` from bit `first` on.
constexpr std::uint8_t get(std::uint16_t value, int first, int width) {
    return static_cast<std::uint8_t>((value >> first) & ((1u << width) - 1u));
}
// `value` cut to `width` bits and moved to bit `first`.
constexpr std::uint16_t put(unsigned value, int first, int width) {
    return static_cast<std::uint16_t>((value & ((1u << width) - 1u)) << first);
}

}  // namespace zr::config::bits
