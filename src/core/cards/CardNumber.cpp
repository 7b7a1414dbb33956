#include "core/cards/CardNumber.h"

#include <cstdio>
#include <optional>

#include "core/link/DeviceType.h"
#include "core/platform/HexText.h"

namespace zr::cards {

namespace {

// The standard 64-bit conversion: leading blanks, a sign, then decimal digits, or
// hexadecimal ones after "$", "x" or "0x". Trailing characters or an overflow fail. A
// decimal number that is not negative may go up to the largest unsigned value, so that
// every card number printed in decimal reads back (device lists may hold the top bit).
std::optional<std::uint64_t> convert(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    bool hex = false;
    if (i < s.size() && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    if (i >= s.size()) return std::nullopt;
    std::uint64_t v = 0;
    int digits = 0;
    for (; i < s.size(); ++i, ++digits) {
        if (hex) {
            const int d = platform::hexDigitValue(s[i]);
            if (d < 0 || digits >= 16) return std::nullopt;
            v = (v << 4) | static_cast<std::uint64_t>(d);
        } else {
            if (s[i] < '0' || s[i] > '9') return std::nullopt;
            const auto d = static_cast<std::uint64_t>(s[i] - '0');
            // Down to -9223372036854775808 with a sign, up to 18446744073709551615 without.
            const std::uint64_t limit = negative ? 9223372036854775808ull : ~0ull;
            if (v > (limit - d) / 10) return std::nullopt;
            v = v * 10 + d;
        }
    }
    return negative ? ~v + 1 : v;
}

}  // namespace

std::string formatCardNumber(std::uint64_t number, int format) {
    char text[48];
    if (format == kFormatHex) {
        std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(number));
    } else if (format == kFormatDotted) {
        std::snprintf(text, sizeof text, "%03llu.%05llu", static_cast<unsigned long long>(number / 65536),
                      static_cast<unsigned long long>(number % 65536));
    } else {
        std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(number));
    }
    return text;
}

std::optional<std::uint64_t> tryReadDecimal(std::string_view text) { return convert(text); }

std::optional<std::uint64_t> tryReadHex(std::string_view text) {
    return convert("0x" + std::string(text));
}

std::uint64_t dottedValue(std::uint64_t digits) { return (digits / 100000) * 65536 + digits % 100000; }

std::optional<std::uint64_t> tryReadDotted(std::string_view text) {
    std::string s(text);
    if (const auto dot = s.find('.'); dot != std::string::npos) s.erase(dot, 1);
    const auto v = convert(s);
    if (!v || *v % 100000 > 0xFFFF) return std::nullopt;
    return dottedValue(*v);
}

std::uint64_t readDecimal(std::string_view text) { return tryReadDecimal(text).value_or(0); }
std::uint64_t readHex(std::string_view text) { return tryReadHex(text).value_or(0); }
std::uint64_t readDotted(std::string_view text) { return tryReadDotted(text).value_or(0); }

std::optional<std::uint64_t> tryParseCardNumber(std::string_view text, int format) {
    if (format == kFormatHex) return tryReadHex(text);
    if (text.find('.') != std::string_view::npos) return tryReadDotted(text);
    return tryReadDecimal(text);
}

std::optional<std::uint64_t> tryParseCardNumberFixed(std::string_view text, int format) {
    if (format == kFormatHex) return tryReadHex(text);
    if (format == kFormatDotted) return tryReadDotted(text);
    return tryReadDecimal(text);
}

std::uint64_t parseCardNumber(std::string_view text, int format) {
    return tryParseCardNumber(text, format).value_or(0);
}

std::uint64_t parseCardNumberFixed(std::string_view text, int format) {
    return tryParseCardNumberFixed(text, format).value_or(0);
}

int defaultCardFormat(int outputItem, std::uint8_t typeCode) {
    if (typeCode == link::kTypeTagReader) return kFormatDecimal;
    switch (outputItem) {
        case 1: return kFormatDotted;     // "Десятичный с точкой"
        case 2:                           // "Шестнадцатеричный (HEX)"
        case 4: return kFormatHex;        // "Шестнадц-й с кодом производителя "
        default: return kFormatDecimal;  // the decimal ones and anything else
    }
}

}  // namespace zr::cards
