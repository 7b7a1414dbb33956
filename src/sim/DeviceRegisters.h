#pragma once

#include <cstdint>

namespace zr::sim {

class RegisterMemory;

// Register numbers the devices answer, and which of them a device of a given type holds.
inline constexpr std::uint16_t kRegNewCard = 0x0000;        // 4 registers
inline constexpr std::uint16_t kRegPulseCounter = 0x001E;   // 2 registers, fuel controllers
inline constexpr std::uint16_t kRegClock = 0x0020;          // 2 registers, fuel controllers
inline constexpr std::uint16_t kRegTestIo = 0x001C;
inline constexpr std::uint16_t kRegTagId = 0x0022;
inline constexpr std::uint16_t kRegSurnameMode = 0x002C;
inline constexpr std::uint16_t kRegConfig = 0x0032;         // 7 registers (readers) or 14 (fuel)
inline constexpr std::uint16_t kRegProtection = 0x0050;     // 5 registers
inline constexpr std::uint16_t kRegRestore = 0x005A;
inline constexpr std::uint16_t kRegCardHeader = 104;        // 4 registers
inline constexpr std::uint16_t kRegOldCardHeader = 20104;   // 4 registers
inline constexpr std::uint16_t kRegEventLog = 12000;        // 0x2EE0
inline constexpr std::uint16_t kRegUserString = 0x7FBC;     // 32 registers

// Marks the registers a device of this type holds in its memory.
void holdDeviceRegisters(RegisterMemory& memory, std::uint8_t typeCode);

}  // namespace zr::sim
