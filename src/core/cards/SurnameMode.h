#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/link/ModbusLink.h"
#include "core/platform/Clock.h"

namespace zr::cards {

// Register 002C: 1 when the device stores card records with surnames, 0 when without.
inline constexpr std::uint16_t kRegSurnameMode = 0x002C;

// How card records travel in a surname mode.
struct RecordLayout {
    std::size_t recordBytes;      // 12 without surnames, 32 with them
    std::size_t recordsPerBlock;  // 20 or 7: one block is one Modbus request
};
RecordLayout recordLayout(bool surnames);

// Whether the identified device can store surnames, by type and firmware version
// (major x 100 + minor). With no device identified the check box decides, and the
// answer is yes.
bool surnamesSupported(bool deviceIdentified, std::uint8_t typeCode, int firmwareVersion);

// The mode stored in the device: a 20 ms pause, then register 002C with a 100 ms
// time-out; nullopt without a valid answer.
std::optional<bool> readSurnameMode(link::ModbusLink& link, platform::Clock& clock);
// The surname mode after asking the device: its own when it answers, else `current`.
bool syncSurnameMode(link::ModbusLink& link, platform::Clock& clock, bool current);

}  // namespace zr::cards
