#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zr::platform {

// The value of one hexadecimal digit (either case), or -1 for any other character.
int hexDigitValue(char c);

// Bytes as lower-case hexadecimal digits, two per byte: "0a25".
std::string toHex(std::span<const std::uint8_t> bytes);
// The reverse: an even number of hexadecimal digits (either case), nothing else;
// nullopt for anything that is not.
std::optional<std::vector<std::uint8_t>> parseHex(std::string_view text);

}  // namespace zr::platform
