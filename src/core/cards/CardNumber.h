#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zr::cards {

// The three text forms of a card number.
inline constexpr int kFormatDecimal = 0;
inline constexpr int kFormatHex = 1;
inline constexpr int kFormatDotted = 2;

// 6011168 prints as "6011168", "5bb920" or "091.47392" (series above the low 16 bits,
// at least 3 digits, then the number within the series, at least 5). Codes other than
// 1 and 2 print decimal.
std::string formatCardNumber(std::uint64_t number, int format);

// Reads a number typed in the card table or found in a card list file: code 1 is
// hexadecimal; otherwise a text with "." is dotted and any other text decimal. A text
// that is not a number of its form reads as 0.
std::uint64_t parseCardNumber(std::string_view text, int format);
// The same with the form fixed by the code alone (fields of text lists).
std::uint64_t parseCardNumberFixed(std::string_view text, int format);
// The two readings above, with nullopt for a text that is no number of its form (the
// empty text too), so that a file's unreadable number is not taken for card 0.
std::optional<std::uint64_t> tryParseCardNumber(std::string_view text, int format);
std::optional<std::uint64_t> tryParseCardNumberFixed(std::string_view text, int format);

// The list format that matches the device's card number output (the item of cbCardFormat)
// on a device of this type: imports give it to cards whose file carries no format. The
// magnetic-tag reader always gets decimal.
int defaultCardFormat(int outputItem, std::uint8_t typeCode);

// The single readings the ones above are made of; the try forms give nullopt where the
// others give 0 for a text that is no number. A dotted text whose number within the
// series (the part after the dot) is above 65535 is no number: "001.99999" would
// otherwise stand for another card, 002.34463.
std::uint64_t readDecimal(std::string_view text);  // sign, "$"/"x"/"0x" hex prefix allowed
std::uint64_t readHex(std::string_view text);
std::uint64_t readDotted(std::string_view text);
std::optional<std::uint64_t> tryReadDecimal(std::string_view text);
std::optional<std::uint64_t> tryReadHex(std::string_view text);
std::optional<std::uint64_t> tryReadDotted(std::string_view text);
// Series and number from the decimal digits of a dotted text without its dot.
std::uint64_t dottedValue(std::uint64_t digits);

}  // namespace zr::cards
