/*
 * Walks the pattern and the text side by side, with one position in the text that moves forward as
 * parts match. "%d.%d" gives 1 and 25 on "1.25", but just 1 on "1.x".
 */
#include "core/firmware/TextScan.h"

#include <cctype>
#include <limits>

namespace zr::firmware {

namespace {

bool isSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

void skipSpace(std::string_view text, std::size_t& at) {
    while (at < text.size() && isSpace(text[at])) ++at;
}

std::optional<int> readNumber(std::string_view text, std::size_t& at) {
    skipSpace(text, at);
    std::size_t i = at;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i >= text.size() || !isDigit(text[i])) return std::nullopt;
    long long value = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        value = value * 10 + (text[i] - '0');
        // Tested after each digit, so `value` stays far below the limit of long long however many
        // digits follow. The test comes before the sign is applied, so -2147483648 is refused as
        // well.
        if (value > std::numeric_limits<int>::max()) return std::nullopt;
    }
    at = i;
    return static_cast<int>(negative ? -value : value);
}

}  // namespace

std::vector<int> scanNumbers(std::string_view text, std::string_view pattern) {
    std::vector<int> numbers;
    std::size_t at = 0;
    for (std::size_t p = 0; p < pattern.size(); ++p) {
        const char c = pattern[p];
        // A '%' without a 'd' behind it falls through and must match literally.
        if (c == '%' && p + 1 < pattern.size() && pattern[p + 1] == 'd') {
            ++p;
            const auto n = readNumber(text, at);
            if (!n) break;
            numbers.push_back(*n);
        } else if (isSpace(c)) {
            skipSpace(text, at);
        } else {
            if (at >= text.size() || text[at] != c) break;
            ++at;
        }
    }
    return numbers;
}

}  // namespace zr::firmware
