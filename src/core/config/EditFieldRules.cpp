#include "core/config/EditFieldRules.h"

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

bool acceptsDecimalKey(char32_t key) {
    return isDigit(key) || key == '.' || key == kBackspace;
}

bool acceptsThresholdKey(char32_t key) {
    return isDigit(key) || key == kBackspace || key == kCopy || key == kPaste;
}

std::string limitOutputValue(std::string text) {
    if (text.size() != kOutputValueMaxLength) return text;
    const auto value = parseDecimalInt(text);
    if (value && *value > kOutputValueLimit) return std::to_string(kOutputValueLimit);
    return text;
}

std::string clampThreshold(std::string text) {
    if (text.empty()) return text;
    const int value = parseDecimalInt(text).value_or(0);
    if (value > kThresholdMax) return std::to_string(kThresholdMax);
    if (value < kThresholdMin) return std::to_string(kThresholdMin);
    return text;
}

float pulseFactorOnLeave(std::string_view coeffText, float current) {
    if (coeffText.empty()) return current;
    const auto value = parseDecimal(coeffText);
    return pulseFactorOf(value ? static_cast<float>(*value) : 1.0f);
}

}  // namespace zr::config
