#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "core/app/Log.h"
#include "core/link/ModbusLink.h"
#include "core/platform/Clock.h"

namespace zr::link {

inline constexpr std::uint16_t kRegSerial = 0x0010;     // 2 registers, LSB first
inline constexpr std::uint16_t kRegTypeCaps = 0x0012;   // low byte type, high byte caps
inline constexpr std::uint16_t kRegVersion = 0x0014;    // 5 registers, 10 bytes of text
inline constexpr int kLinkRestartAttempts = 5;

enum class IdentifyStatus { Identified, AngleSensor, NotIdentified };

struct IdentifyResult {
    IdentifyStatus status = IdentifyStatus::NotIdentified;
    std::uint8_t typeCode = 0;
    std::uint8_t caps = 0;
    bool identified() const { return status == IdentifyStatus::Identified; }
};

// Up to `attempts` reads of the type register, each after a 50 ms pause with a 200 ms
// time-out. A served type ends the attempts; the angle sensor ends them with its own
// message; an unknown type is reported and the next attempt follows.
IdentifyResult identifyAttempts(ModbusLink& link, platform::Clock& clock, app::Log& log, int attempts);

// The first reads of the connection, each after a 50 ms pause: the serial number
// (registers 0010..0011) and the version text (0014..0018). nullopt when the answer
// did not validate or brought too few bytes.
std::optional<std::uint32_t> readSerialNumber(ModbusLink& link, platform::Clock& clock,
                                              std::chrono::milliseconds timeout);
std::optional<std::string> readVersionText(ModbusLink& link, platform::Clock& clock,
                                           std::chrono::milliseconds timeout);

}  // namespace zr::link
