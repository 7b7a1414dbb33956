#pragma once

#include <cstdint>
#include <span>

namespace zr::link {

// The reflected CRC-32 (0xEDB88320) started at 0xFFFFFFFF WITHOUT the final inversion,
// as the device firmware checks it: the complement of the common CRC-32.
// "abc" gives 0xCADBBE3D (the common value being 0x352441C2).
std::uint32_t crc32NoFinal(std::span<const std::uint8_t> data);

// Continues an earlier value over more bytes: crc32Continue(crc32NoFinal(a), b)
// == crc32NoFinal(a + b).
std::uint32_t crc32Continue(std::uint32_t previous, std::span<const std::uint8_t> data);

}  // namespace zr::link
