#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zr::config {

// How the settings page's edit fields turn into block values and back. Numbers always
// use "." as the decimal separator, whatever the system's locale says.

// A decimal integer as typed (blanks around it allowed); nullopt when the text is not one
// or does not fit 32 bits.
std::optional<std::int32_t> parseDecimalInt(std::string_view text);
// A decimal number with "." as separator (blanks around it allowed); nullopt when the
// text is not one.
std::optional<double> parseDecimal(std::string_view text);

// Periods and output values: empty gives 0, otherwise the integer (0 if the text is not
// one) cut to its low 16 bits.
std::uint16_t wordFieldValue(std::string_view text);
// The fuelling start threshold: empty gives 1, otherwise the integer (0 if the text is
// not one) cut to its low 8 bits.
std::uint16_t thresholdFieldValue(std::string_view text);
// Conversion factor and valve cut-off: empty gives 1.0, otherwise the number (0 if the
// text is not one).
float decimalFieldValue(std::string_view text);

// Fixed-point text with `decimals` places and "." as separator: "%.5f", "%.3f".
std::string fixedText(double value, int decimals);
inline std::string conversionFactorText(float v) {
    return fixedText(v, 5);
}
inline std::string valveCutoffText(float v) {
    return fixedText(v, 3);
}

// The device address as the field shows it: two upper-case hexadecimal digits.
std::string addressText(std::uint8_t address);
// The address a field stands for: its first two characters read as hexadecimal; an empty
// field gives the family's default. nullopt when the characters are not hexadecimal.
std::optional<std::uint8_t> addressFromText(std::string_view text, std::uint8_t emptyDefault);

// Minutes as the time pickers show them, "HH:mm".
std::string timeOfDayText(int minutes);
// "HH:mm" or "H:mm" with hours 0..24 and minutes 0..59 (24:00 is a whole day); nullopt
// otherwise.
std::optional<int> minutesFromText(std::string_view text);

}  // namespace zr::config
