#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "core/config/ConfigRegisters.h"
#include "core/config/RegisterWords.h"

namespace zr::config {

// The fuel controller's configuration block, registers 0032..003F, as typed fields. List
// fields keep the value as stored, even one that names no list entry, so that a block
// read and written back unchanged stays the same.
struct FuelConfig {
    // Register 0032; bits 3, 7, 14 and 15 are written as 0.
    std::uint8_t fuelOrder = 0;   // bits 0..2, cbDevMode
    std::uint8_t accounting = 0;  // bits 4..6, cbTRK_USS
    std::uint8_t valveMode = 0;   // bits 8..10, cbKlapan_Mode
    std::uint8_t damping = 0;     // bits 11..13, cbDamp (entry x 100 ms)

    InterfaceWord port{kDefaultFuelAddress, 1, 0};  // 0033
    CardReading cards;                              // 0034

    std::uint16_t periodOff = 0;        // 0035, s
    std::uint16_t periodEnable = 0;     // 0036, s
    std::uint16_t periodDriver = 0;     // 0037, s
    std::uint16_t threshold = 0;        // 0038, litres (only the low 8 bits are set)
    std::int16_t timeOffset = 0;        // 0039, hours
    std::uint16_t shiftStart = 480;     // 003A, minutes after midnight
    std::uint16_t shiftDuration = 720;  // 003B, minutes; 0 stands for a whole day
    float conversionFactor = 1.0f;      // 003C..003D, pulses per litre
    float valveCutoff = 1.0f;           // 003E..003F, litres

    bool operator==(const FuelConfig&) const = default;
};

// The block as it travels: every 16-bit register high byte first, the two floats
// least-significant byte first.
std::array<std::uint8_t, kFuelBlockBytes> encodeFuelConfig(const FuelConfig& config);
// nullopt unless exactly 28 bytes are given.
std::optional<FuelConfig> decodeFuelConfig(std::span<const std::uint8_t> block);

}  // namespace zr::config
