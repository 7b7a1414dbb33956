/*
 * Holds the rules for the number fields of the settings page, from the key press to the saved
 * text. The accepts functions judge single keys, the limit functions and clampThreshold rewrite a
 * text that is out of range, and the holds functions judge a finished text. The Expected functions
 * word the refusals. All work on values passed in, so the caller puts the returned text back into
 * the field.
 */
#include "core/config/EditFieldRules.h"

#include "core/app/Language.h"
#include "core/config/ConfigToPage.h"
#include "core/config/TextFields.h"

namespace zr::config {

namespace {
constexpr char32_t kBackspace = 8;
constexpr char32_t kCopy = 3;
constexpr char32_t kPaste = 22;
bool isDigit(char32_t key) {
    return key >= '0' && key <= '9';
}
}  // namespace

// The filter sees one key and not the text, so a second "." gets through here; holdsDecimalNumber
// judges the whole text.
bool acceptsDecimalKey(char32_t key) {
    return isDigit(key) || key == '.' || key == kBackspace;
}

// Since paste is let through, the field can receive characters that could not be typed;
// holdsWholeNumber catches them.
bool acceptsWholeNumberKey(char32_t key) {
    return isDigit(key) || key == kBackspace || key == kCopy || key == kPaste;
}

std::string limitOutputValue(std::string text) {
    // Four digits reach only 9999, so a shorter text cannot exceed the limit; at five, "60001"
    // becomes "60000".
    if (text.size() != kOutputValueMaxLength) return text;
    const auto value = parseDecimalInt(text);
    if (value && *value > kOutputValueLimit) return std::to_string(kOutputValueLimit);
    return text;
}

std::string limitPeriodValue(std::string text) {
    const auto value = parseDecimalInt(text);
    if (value && *value > kPeriodLimit) return std::to_string(kPeriodLimit);
    return text;
}

bool holdsWholeNumber(std::string_view text, int limit) {
    // Empty passes here, so a caller that needs a value has to test for it separately.
    if (text.empty()) return true;
    // Digits only: a sign or blanks would be read as something else than what is shown.
    if (text.find_first_not_of("0123456789") != std::string_view::npos) return false;
    const auto value = parseDecimalInt(text);
    // The limit itself is accepted: with 65535, "65535" passes and "65536" does not.
    return value && *value <= limit;
}

bool holdsDecimalNumber(std::string_view text) {
    return text.empty() || parseDecimal(text).has_value();
}

std::string wholeNumberExpected(std::string_view fieldCaption, int limit) {
    return app::tr2("Поле «", "The field \"") + std::string(fieldCaption) +
           app::tr2("» должно содержать целое число от 0 до ",
                    "\" must hold a whole number from 0 to ") +
           std::to_string(limit) +
           app::tr2(". Настройки не записаны.", ". The settings were not written.");
}

std::string decimalNumberExpected(std::string_view fieldCaption) {
    return app::tr2("Поле «", "The field \"") + std::string(fieldCaption) +
           app::tr2(
               "» должно содержать число с точкой в качестве разделителя, например 1.5. Настройки "
               "не записаны.",
               "\" must hold a number with \".\" as the decimal separator, for example 1.5. The "
               "settings were not written.");
}

std::string valueExpected(std::string_view fieldCaption) {
    return app::tr2("Поле «", "The field \"") + std::string(fieldCaption) +
           app::tr2("» пусто: впишите значение. Настройки не записаны.",
                    "\" is empty: enter a value. The settings were not written.");
}

std::string clampThreshold(std::string text) {
    // Has to come before the parse, where a text without a number counts as 0 and would come back
    // as "1".
    if (text.empty()) return text;
    const int value = parseDecimalInt(text).value_or(0);
    if (value > kThresholdMax) return std::to_string(kThresholdMax);
    if (value < kThresholdMin) return std::to_string(kThresholdMin);
    return text;
}

float pulseFactorOnLeave(std::string_view coeffText, float current) {
    if (coeffText.empty()) return current;
    const auto value = parseDecimal(coeffText);
    // The number is narrowed to float before pulseFactorOf tests it, so one too small for a float
    // also gives 1.0.
    return pulseFactorOf(value ? static_cast<float>(*value) : 1.0f);
}

}  // namespace zr::config
