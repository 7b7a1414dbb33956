/*
 * Converts the protection commands' passwords, levels and keys to the fixed byte layouts the
 * registers carry, and back. The encoders start from a zeroed array and let copyText fill in the
 * text, so whatever a short text leaves over is zero. The decoders check or limit the length
 * before they read.
 */
#include "core/protection/ProtectionData.h"

#include <algorithm>

namespace zr::protection {

namespace {

// Stops at `length` or at the end of the text, whichever comes first. The caller must keep `at +
// length` within N.
template <std::size_t N>
void copyText(std::array<std::uint8_t, N>& out, std::size_t at, std::string_view text,
              std::size_t length) {
    for (std::size_t i = 0; i < length && i < text.size(); ++i)
        out[at + i] = static_cast<std::uint8_t>(text[i]);
}

std::string text(std::span<const std::uint8_t> bytes) {
    return {bytes.begin(), bytes.end()};
}

}  // namespace

std::array<std::uint8_t, 10> encodePresentPassword(std::string_view password) {
    std::array<std::uint8_t, 10> out{};
    copyText(out, 0, password, kPasswordLength);
    return out;
}

// Level 2 with "abcd" gives 02 00 61 62 63 64 00 00 00 00.
std::array<std::uint8_t, 10> encodeSetProtection(std::uint16_t level, std::string_view password) {
    std::array<std::uint8_t, 10> out{};
    out[0] = static_cast<std::uint8_t>(level);
    out[1] = static_cast<std::uint8_t>(level >> 8);
    copyText(out, 2, password, kPasswordLength);
    return out;
}

std::array<std::uint8_t, 8> encodeRemovePassword(std::string_view password) {
    std::array<std::uint8_t, 8> out{};
    copyText(out, 0, password, kPasswordLength);
    return out;
}

std::array<std::uint8_t, 32> encodeKey(std::string_view key) {
    std::array<std::uint8_t, 32> out{};
    copyText(out, 0, key, kKeyLength);
    return out;
}

std::optional<SetProtectionData> decodeSetProtection(std::span<const std::uint8_t> data) {
    if (data.size() < 2 + kPasswordLength) return std::nullopt;
    return SetProtectionData{static_cast<std::uint16_t>(data[0] | (data[1] << 8)),
                             text(data.subspan(2, kPasswordLength))};
}

// The zero fill stays in the result: "abcd" comes back as 8 characters, the last four zero,
// whereas decodeKey cuts at the first zero.
std::optional<std::string> decodePassword(std::span<const std::uint8_t> data) {
    if (data.size() < kPasswordLength) return std::nullopt;
    return text(data.first(kPasswordLength));
}

std::string decodeKey(std::span<const std::uint8_t> data) {
    const auto limited = data.first(std::min(data.size(), kKeyLength));
    const auto zero = std::find(limited.begin(), limited.end(), 0);
    return {limited.begin(), zero};
}

}  // namespace zr::protection
