#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/app/Log.h"
#include "core/platform/RandomSource.h"

namespace zr::protection {

// A device password: exactly 8 characters, Latin letters and digits.

// The password field teParole drops every key whose code is 16..47, 58..64, 91..96 or
// above 122; control keys below 16 (backspace) pass.
bool acceptsPasswordKey(char32_t key);
// 8 characters, each a Latin letter or a digit: what the field can hold when full.
bool isWellFormedPassword(std::string_view text);

// The field's background after a check.
enum class FieldBackground { Unchanged, Normal, Salmon };
struct Rgb {
    int red, green, blue;
};
inline constexpr Rgb kWrongLengthBackground{255, 160, 122};  // light salmon

// The password, request-key or response-key field changed: a full password makes the
// password field's background normal again.
FieldBackground passwordFieldChanged(std::string_view passwordField);

// One of those fields was left: a password of 1..7 characters is reported and painted
// salmon; an empty or full one restores the background and becomes the current password.
struct PasswordFieldLeft {
    FieldBackground background = FieldBackground::Unchanged;
    std::optional<std::string> currentPassword;  // set when it changes
};
PasswordFieldLeft passwordFieldLeft(std::string_view passwordField, app::Log& log);

// The 57 characters generated passwords are made of: no I, O, l, 0 or 1, which are
// easily mistaken for one another.
inline constexpr std::string_view kPasswordAlphabet =
    "QWERTYUPASDFGHJKLZXCVBNMqwertyuiopasdfghjkzxcvbnm23456789";
std::string generatePassword(platform::RandomSource& random);

}  // namespace zr::protection
