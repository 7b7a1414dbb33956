#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "core/app/Log.h"
#include "core/link/ModbusLink.h"
#include "core/platform/Clock.h"

namespace zr::config {

// The device clock: Unix time in seconds (UTC) in registers 0020..0021, least-significant
// byte first. The program shows it in local time by adding the time offset of the
// configuration.
inline constexpr std::uint16_t kRegDeviceClock = 0x0020;

std::array<std::uint8_t, 4> encodeDeviceTime(std::uint32_t unixSeconds);
std::uint32_t decodeDeviceTime(std::span<const std::uint8_t> bytes);  // the first 4 bytes
std::uint32_t unixSeconds(platform::WallTime time);

struct SetClockInput {
    bool deviceConnected = false;
    int speedIndex = 1;  // of the PC's port: sets the answer time-out
};

// Writes the PC's time to the device clock and reports the outcome. True when the device
// took it.
bool setDeviceClock(link::ModbusLink& link, platform::Clock& clock, app::Log& log,
                    const SetClockInput& input);

}  // namespace zr::config
