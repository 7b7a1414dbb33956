#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "core/platform/HexText.h"

namespace zr::test {

// Bytes as lower-case hexadecimal digits, two per byte, as zrctl prints them.
inline std::string hexOf(std::span<const std::uint8_t> bytes) { return platform::toHex(bytes); }

}  // namespace zr::test
