#pragma once

#include <cstddef>
#include <cstdint>

namespace zr::config {

// The configuration block starts at register 0032 on every device; its layout and length
// depend on the family.
inline constexpr std::uint16_t kRegConfig = 0x0032;
inline constexpr std::size_t kFuelBlockBytes = 28;    // registers 0032..003F
inline constexpr std::size_t kReaderBlockBytes = 14;  // registers 0032..0038

enum class BlockLayout { None, Fuel, Reader };

// Fuel controllers (53, 64) have the long block, the readers (52, 63, 71, 72) the short
// one, any other type none.
BlockLayout blockLayoutOf(std::uint8_t typeCode);
// 28, 14 or 0 bytes.
std::size_t blockLength(std::uint8_t typeCode);

// The address an empty address field stands for.
inline constexpr std::uint8_t kDefaultFuelAddress = 0xD0;
inline constexpr std::uint8_t kDefaultReaderAddress = 0xF0;
std::uint8_t defaultAddress(BlockLayout layout);

}  // namespace zr::config
