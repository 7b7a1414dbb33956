/*
 * Formats magnetic tag identifiers and handles the serial part typed into a field. Field text goes
 * through digitsValue both when it is corrected and when its value is taken. Correction has to
 * come first, because serialPartOf wraps: "70000" would give 4464, while correctedSerialText makes
 * it "65535".
 */
#include "core/cards/TagIdentifier.h"

#include <cstdio>

namespace zr::cards {

namespace {
constexpr std::uint32_t kMaxSerialPart = 65535;

// The decimal value of a text of digits only; none for anything else.
std::optional<std::uint32_t> digitsValue(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::uint32_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<std::uint32_t>(c - '0');
        // Checked after each digit, this bound keeps the next v * 10 + 9 within 32 bits.
        if (v > 0xFFFFFFFu) return std::nullopt;  // no field holds that many digits
    }
    return v;
}
}  // namespace

std::string tagDisplayText(std::uint64_t number) {
    char text[32];
    if (number == 0)
        std::snprintf(text, sizeof text, "%d  - - - - -", kTagHighPart);
    else
        std::snprintf(text, sizeof text, "%02u %05u",
                      static_cast<unsigned>((number >> 16) & 0xFFFF),
                      static_cast<unsigned>(number & 0xFFFF));
    return text;
}

std::string tagReadText(std::uint64_t number) {
    // This line reads the same in both languages.
    return "Считана магнитная метка <- " + tagDisplayText(number);
}

std::uint16_t nextSerialPart(std::uint16_t n) {
    // Wraps to 1, so 0 is never handed out.
    return n >= kMaxSerialPart ? std::uint16_t{1} : static_cast<std::uint16_t>(n + 1);
}

std::string serialPartText(std::uint16_t n) {
    char text[8];
    std::snprintf(text, sizeof text, "%05u", static_cast<unsigned>(n));
    return text;
}

std::optional<std::uint16_t> serialPartOf(std::string_view text) {
    const auto v = digitsValue(text);
    if (!v) return std::nullopt;
    return static_cast<std::uint16_t>(*v & 0xFFFF);
}

std::optional<std::string> correctedSerialText(std::string_view text) {
    // Shorter text is left alone so that a number still being typed is not replaced.
    if (text.size() < 5) return std::nullopt;
    const auto v = digitsValue(text);
    if (!v) return std::nullopt;
    if (*v > kMaxSerialPart) return serialPartText(static_cast<std::uint16_t>(kMaxSerialPart));
    if (*v == 0) return serialPartText(1);
    return std::nullopt;
}

}  // namespace zr::cards
