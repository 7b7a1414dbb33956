#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace zr::test {

// Bytes as lower-case hexadecimal digits, two per byte, as zrctl prints them.
inline std::string hexOf(std::span<const std::uint8_t> bytes) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    for (auto b : bytes) {
        s += digits[b >> 4];
        s += digits[b & 15];
    }
    return s;
}

}  // namespace zr::test
