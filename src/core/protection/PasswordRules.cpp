/*
 * Decides which keys and texts count as a password and makes random ones. The key filter judges
 * single characters, while the field checks look only at the length, so a field's characters are
 * right only if its keys went through the filter.
 */
#include "core/protection/PasswordRules.h"

#include "core/app/Language.h"
#include "core/protection/ProtectionData.h"

namespace zr::protection {

namespace {
bool isLatinOrDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
}  // namespace

bool acceptsPasswordKey(char32_t key) {
    // Must come first: the range test below would drop backspace (8) as a code up to 47.
    if (key < 16) return true;
    return !(key <= 47 || (key >= 58 && key <= 64) || (key >= 91 && key <= 96) || key > 122);
}

bool isWellFormedPassword(std::string_view text) {
    if (text.size() != kPasswordLength) return false;
    for (char c : text)
        if (!isLatinOrDigit(c)) return false;
    return true;
}

FieldBackground passwordFieldChanged(std::string_view field) {
    // A shorter text leaves the colour alone, so salmon stays until the eighth character.
    return field.size() == kPasswordLength ? FieldBackground::Normal : FieldBackground::Unchanged;
}

PasswordFieldLeft passwordFieldLeft(std::string_view field, app::Log& log) {
    if (!field.empty() && field.size() < kPasswordLength) {
        log.error(app::tr2("Пароль должен быть 8 символов", "Password must be 8 characters long"));
        return {FieldBackground::Salmon, std::nullopt};
    }
    // An empty field gives an empty string, not nullopt, and so clears the current password.
    if (field.empty() || field.size() == kPasswordLength)
        return {FieldBackground::Normal, std::string(field)};
    return {};
}

std::string generatePassword(platform::RandomSource& random) {
    std::string password;
    for (std::size_t i = 0; i < kPasswordLength; ++i)
        password +=
            kPasswordAlphabet[random.below(static_cast<std::uint32_t>(kPasswordAlphabet.size()))];
    return password;
}

}  // namespace zr::protection
