/*
 * Chooses the card record layout and asks the device for its surname mode; syncSurnameMode falls
 * back to the caller's value when readSurnameMode gets no answer.
 */
#include "core/cards/SurnameMode.h"

#include "core/link/Features.h"

namespace zr::cards {

using namespace std::chrono_literals;

RecordLayout recordLayout(bool surnames) {
    // Blocks come to 224 or 240 bytes, within the 125 registers of a Modbus read.
    return surnames ? RecordLayout{32, 7} : RecordLayout{12, 20};
}

bool surnamesSupported(bool deviceIdentified, std::uint8_t type, int version) {
    return !deviceIdentified || link::features(type, 0, version).surnames;
}

std::optional<bool> readSurnameMode(link::ModbusLink& link, platform::Clock& clock) {
    clock.sleepFor(20ms);
    std::uint16_t value = 0;
    if (!link.readOne(kRegSurnameMode, 100ms, value).ok()) return std::nullopt;
    return value == 1;
}

bool syncSurnameMode(link::ModbusLink& link, platform::Clock& clock, bool current) {
    return readSurnameMode(link, clock).value_or(current);
}

}  // namespace zr::cards
