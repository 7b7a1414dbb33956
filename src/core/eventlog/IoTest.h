#pragma once

#include <cstdint>
#include <vector>

#include "core/app/Log.h"
#include "core/link/ModbusLink.h"

namespace zr::eventlog {

// The input/output test of a device's discrete inputs through test register 001C: the
// user loops the outputs back to the inputs as told, the outputs are switched on and
// off, and every input must follow. Reading the register gives the inputs, bit 0 input 1
// (yellow wire) to bit 5 input 6 (green with a white stripe).
inline constexpr std::uint16_t kRegTestIo = 0x001C;
inline constexpr std::uint16_t kIoTestArmed = 0x800C;         // before and after the closed check
inline constexpr std::uint16_t kIoTestOutputsOn = 0x800F;     // the closed check
inline constexpr std::uint16_t kIoTestTagReaderOff = 0x8008;  // the tag reader's open check
inline constexpr std::uint16_t kIoTestEnd = 3;

// The inputs (1..6) a device has checked, by type and the Wiegand option bit (bit 2 of
// the capability byte): the tag reader only input 4; the card readers 63 and 72 inputs
// 1..4 and with the option 5 and 6; types 52 and 53 all six; type 64 inputs 1..3 and
// with the option 5 and 6.
std::vector<int> ioTestInputs(std::uint8_t typeCode, std::uint8_t caps);

// The first press: says what the test is and how to wire the device, then puts the
// device into the test state.
void prepareIoTest(link::ModbusLink& link, app::Log& log, std::uint8_t typeCode, std::uint8_t caps);

struct IoTestResult {
    // Both reads of the inputs were answered; without them there is no verdict.
    bool answered = true;
    std::vector<int> closedFailures;  // inputs that did not close with the outputs on
    std::vector<int> openFailures;    // inputs that did not open with the outputs off
    bool passed() const { return answered && closedFailures.empty() && openFailures.empty(); }
};

// The second press: outputs on, every checked input must read closed; outputs off,
// every one must read open. One red line per failure, then the verdict; the device
// leaves the test state. When either read of the inputs gets no valid answer, the
// inputs are not known: one red line says the device does not answer, and no input
// and no verdict is reported.
IoTestResult measureIoTest(link::ModbusLink& link, app::Log& log, std::uint8_t typeCode,
                           std::uint8_t caps);

}  // namespace zr::eventlog
