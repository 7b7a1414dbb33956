/*
 * Converts between the text of the edit fields and the numbers of the configuration block. The two
 * parsers report bad text as nullopt, and the field functions on top of them replace that with
 * fixed values, so building a block does not stop at a typing error. Empty text is tested before
 * parsing because it has a meaning of its own, different from text that fails to parse. The
 * formatting functions go the other way, from stored values to text.
 */
#include "core/config/TextFields.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "core/platform/HexText.h"

namespace zr::config {

namespace {

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

}  // namespace

std::optional<std::int32_t> parseDecimalInt(std::string_view text) {
    text = trimBlanks(text);
    // from_chars accepts a minus sign but no plus sign, so a plus has to go first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::int32_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The end check refuses trailing characters: "12a" would otherwise pass as 12.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

std::optional<double> parseDecimal(std::string_view text) {
    text = trimBlanks(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double v = 0;
    // from_chars never looks at the locale: "." is the separator everywhere.
    const auto [end, ec] =
        std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
    // from_chars also reads "inf" and "nan" as numbers, so the finite check has to refuse them.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::uint16_t wordFieldValue(std::string_view text) {
    if (text.empty()) return 0;
    // "70000" gives 70000 - 65536 = 4464, and "-1" gives 65535.
    return static_cast<std::uint16_t>(parseDecimalInt(text).value_or(0) & 0xFFFF);
}

std::uint16_t thresholdFieldValue(std::string_view text) {
    // A field holding just blanks is not empty: it fails to parse and gives 0 instead of 1.
    if (text.empty()) return 1;
    return static_cast<std::uint16_t>(parseDecimalInt(text).value_or(0) & 0xFF);
}

float decimalFieldValue(std::string_view text) {
    if (text.empty()) return 1.0f;
    const double v = parseDecimal(text).value_or(0.0);
    // Converting a double beyond the range of float is undefined, so a value like 1e39 becomes 0
    // before the cast.
    if (std::fabs(v) > std::numeric_limits<float>::max()) return 0.0f;
    return static_cast<float>(v);
}

std::string fixedText(double value, int decimals) {
    char text[64];
    const auto [end, ec] =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    // The number did not fit the 64 characters, as with 1e70.
    if (ec != std::errc()) return "0";
    return {text, end};
}

std::string addressText(std::uint8_t address) {
    char text[4];
    std::snprintf(text, sizeof text, "%02X", address);
    return text;
}

std::optional<std::uint8_t> addressFromText(std::string_view text, std::uint8_t emptyDefault) {
    if (text.empty()) return emptyDefault;
    int value = 0;
    // Two digits at most keep the value within 255: "D0" gives 13 x 16 + 0 = 208, and a single "7"
    // gives 7.
    for (char c : text.substr(0, 2)) {
        const int d = platform::hexDigitValue(c);
        if (d < 0) return std::nullopt;
        value = value * 16 + d;
    }
    return static_cast<std::uint8_t>(value);
}

std::string timeOfDayText(int minutes) {
    minutes %= 24 * 60;
    if (minutes < 0) minutes += 24 * 60;
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", minutes / 60, minutes % 60);
    return text;
}

std::optional<int> minutesFromText(std::string_view text) {
    const auto colon = text.find(':');
    // Requires exactly two characters after the colon, so "8:5" is refused.
    if (colon == std::string_view::npos || text.size() - colon != 3) return std::nullopt;
    const auto hours = parseDecimalInt(text.substr(0, colon));
    const auto minutes = parseDecimalInt(text.substr(colon + 1));
    // The first character is tested separately because parseDecimalInt accepts blanks and signs:
    // "-0:30" would otherwise pass with hours equal to 0.
    if (!hours || !minutes || text.front() == ' ' || text.front() == '-' || text.front() == '+' ||
        *hours < 0 || *hours > 24 || *minutes < 0 || *minutes > 59 ||
        (*hours == 24 && *minutes != 0))
        return std::nullopt;
    return *hours * 60 + *minutes;
}

}  // namespace zr::config
