#pragma once

#include <string>
#include <string_view>

namespace zr::config {

// Key filters of the settings page's edit fields: a refused key is dropped silently.
// `key` is the character the key produces (8 backspace, 3 copy, 22 paste).

// Output values, conversion factor and valve cut-off: digits, "." and backspace.
bool acceptsDecimalKey(char32_t key);
// Whole-number fields (the fuelling start threshold, the periods): digits, backspace,
// copy and paste.
bool acceptsWholeNumberKey(char32_t key);
inline bool acceptsThresholdKey(char32_t key) {
    return acceptsWholeNumberKey(key);
}

// Output values are limited to 60000: once the field holds its five characters, a larger
// number is replaced by "60000". Anything else comes back unchanged.
inline constexpr int kOutputValueLimit = 60000;
inline constexpr std::size_t kOutputValueMaxLength = 5;
std::string limitOutputValue(std::string text);

// The fuel controller's periods (seconds in one register) hold at most 65535: a larger
// number is replaced by "65535" as it is typed. Anything else comes back unchanged.
inline constexpr int kPeriodLimit = 65535;
inline constexpr std::size_t kPeriodMaxLength = 5;
std::string limitPeriodValue(std::string text);

// Whether a field's text reads as it stands: empty, or a whole number from 0 to `limit`;
// for the decimal fields, a number with "." as the separator. A text that is neither is
// refused with the field named, nothing written; so is an empty field (valueExpected).
bool holdsWholeNumber(std::string_view text, int limit);
bool holdsDecimalNumber(std::string_view text);

// The message refusing a save over a field, named by its caption.
std::string wholeNumberExpected(std::string_view fieldCaption, int limit);
std::string decimalNumberExpected(std::string_view fieldCaption);
// An empty number field refuses the save too: writing a stand-in value (0, 1, 1.0) would
// change the device without the user having seen the value.
std::string valueExpected(std::string_view fieldCaption);

// The threshold field on leaving it: above 5 becomes "5", below 1 becomes "1" (a text
// that is no number counts as 0); an empty field stays empty.
inline constexpr int kThresholdMin = 1;
inline constexpr int kThresholdMax = 5;
std::string clampThreshold(std::string text);

// The conversion factor field on leaving it: the new pulse-to-litre factor (1.0 when the
// text is no number or 0), or `current` when the field is empty.
float pulseFactorOnLeave(std::string_view coeffText, float current);

// Maximum lengths of the fields.
inline constexpr std::size_t kCoeffMaxLength = 9;
inline constexpr std::size_t kValveCutoffMaxLength = 6;

}  // namespace zr::config
