#pragma once

#include <cstdint>
#include <span>

namespace zr::link {

// The Modbus RTU check (reflected 0xA001, start 0xFFFF, no final inversion).
// The value is returned in transmission order: its high byte is the byte sent first,
// which is the low-order byte of the arithmetic CRC. For 01 03 00 00 00 01 it is 0x840A,
// and the frame ends 84 0A.
std::uint16_t crc16(std::span<const std::uint8_t> data);

// Continues a value returned by an earlier call: crc16Continue(crc16(a), b) == crc16(a + b),
// and crc16Continue(0xFFFF, a) == crc16(a).
std::uint16_t crc16Continue(std::uint16_t previous, std::span<const std::uint8_t> data);

}  // namespace zr::link
