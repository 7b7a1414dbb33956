/*
 * Turns hexadecimal or decimal digits into a 32-bit number, giving up with nullopt at the first
 * bad character.
 */
#include "core/platform/NumberText.h"

#include "core/platform/HexText.h"

namespace zr::platform {

std::optional<std::uint32_t> parseHexDigits(std::string_view text, std::size_t maxDigits) {
    // Eight digits fill 32 bits, so value cannot overflow; a larger maxDigits refuses every text.
    if (text.empty() || text.size() > maxDigits || maxDigits > 8) return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : text) {
        const int digit = hexDigitValue(c);
        if (digit < 0) return std::nullopt;
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return value;
}

std::optional<std::uint32_t> parseDecimalDigits(std::string_view text, std::uint32_t max) {
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // Checked at each digit, so the 64-bit value never wraps however long the text: with max
        // 255, "2560" stops at 256.
        if (value > max) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

}  // namespace zr::platform
