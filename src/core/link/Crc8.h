#pragma once

#include <cstdint>
#include <span>

namespace zr::link {

// The Dallas/Maxim 1-Wire CRC-8 (x^8 + x^5 + x^4 + 1, reflected, start 0, no final
// inversion): the check byte of loader frames. "123456789" gives 0xA1.
std::uint8_t crc8(std::span<const std::uint8_t> data);

}  // namespace zr::link
