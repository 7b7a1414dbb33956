/*
 * Asks a device on the line what it is, and reads its serial number and version text over Modbus.
 * Each read pauses first, then checks the exchange before its bytes are used. Failures come back
 * as a status or an empty optional.
 */
#include "core/link/Identification.h"

#include "core/app/Language.h"
#include "core/link/DeviceType.h"

namespace zr::link {

using app::tr2;
using namespace std::chrono_literals;

IdentifyResult identifyAttempts(ModbusLink& link, platform::Clock& clock, app::Log& log, int attempts) {
    IdentifyResult result;
    for (int i = 0; i < attempts; ++i) {
        clock.sleepFor(50ms);
        std::uint16_t value = 0;
        // A failed read uses up one attempt and leaves the result of an earlier answer in place.
        if (!link.readOne(kRegTypeCaps, 200ms, value).ok()) continue;
        // The register holds two values: 0x0134 gives type 0x34, which is 52, and caps 0x01.
        result.typeCode = static_cast<std::uint8_t>(value & 0xFF);
        result.caps = static_cast<std::uint8_t>(value >> 8);
        if (isServedType(result.typeCode)) {
            result.status = IdentifyStatus::Identified;
            return result;
        }
        if (result.typeCode == kTypeAngleSensor) {
            log.error(tr2("У датчика угла наклона свой конфигуратор",
                          "Use its own configuration program for the angle sensor"));
            result.status = IdentifyStatus::AngleSensor;
            return result;
        }
        log.success(tr2("Не известное устройство", "Unknown device"));
    }
    // The status is still NotIdentified here, but typeCode and caps may hold an unknown device's
    // last answer, so callers must test the status first.
    return result;
}

std::optional<std::uint32_t> readSerialNumber(ModbusLink& link, platform::Clock& clock,
                                              std::chrono::milliseconds timeout) {
    clock.sleepFor(50ms);
    const Exchange ex = link.readRegisters(kRegSerial, 2, timeout);
    if (!ex.ok() || ex.data.size() < 4) return std::nullopt;
    // Bytes 40 E2 01 00 give 0x0001E240, which is 123456. Each byte is widened before its shift,
    // so the top one does not reach the sign bit of an int.
    return static_cast<std::uint32_t>(ex.data[0]) | (static_cast<std::uint32_t>(ex.data[1]) << 8) |
           (static_cast<std::uint32_t>(ex.data[2]) << 16) | (static_cast<std::uint32_t>(ex.data[3]) << 24);
}

std::optional<std::string> readVersionText(ModbusLink& link, platform::Clock& clock,
                                           std::chrono::milliseconds timeout) {
    clock.sleepFor(50ms);
    const Exchange ex = link.readRegisters(kRegVersion, 5, timeout);
    if (!ex.ok() || ex.data.size() < 10) return std::nullopt;
    return versionTextFromBytes(ex.data);
}

}  // namespace zr::link
