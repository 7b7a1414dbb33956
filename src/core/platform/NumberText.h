#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zr::platform {

// Whole numbers typed by a user on a command line: digits only, at least one, no sign,
// no blanks, nothing after them. nullopt for anything else, so that "-1", "+10", " 10"
// and "19200x" are refused rather than read as something the user did not mean.

// One to `maxDigits` hexadecimal digits (either case).
std::optional<std::uint32_t> parseHexDigits(std::string_view text, std::size_t maxDigits);
// Decimal digits for a value from 0 to `max`.
std::optional<std::uint32_t> parseDecimalDigits(std::string_view text, std::uint32_t max);

}  // namespace zr::platform
