#pragma once

#include <cstdint>
#include <optional>

namespace zr::config {

// Controls of the settings page whose state follows another control.

// Fuel delivery order (cbDevMode): metered dispensing shows the damping list cbDamp with
// its label LabDamp and disables the period fields edPeriod_Enable and edEnPerDriver.
struct FuelOrderDependents {
    bool dampingShown = false;
    bool periodsEnabled = true;
    bool operator==(const FuelOrderDependents&) const = default;
};
FuelOrderDependents fuelOrderDependents(std::optional<int> fuelOrderEntry);

// Card number format (cbCardFormat): readers show cbLegacy "Старый" only for "decimal
// with dot"; fuel controllers show cbOldVRFC with its picture ImageOldFormat and enable
// it for "decimal with dot" and "hexadecimal" only. A tag reader has neither.
struct CardFormatDependents {
    bool legacyShown = false;
    bool oldVrfcShown = false;
    bool oldVrfcEnabled = false;
    bool operator==(const CardFormatDependents&) const = default;
};
CardFormatDependents cardFormatDependents(std::uint8_t typeCode,
                                          std::optional<int> cardFormatEntry);

// Which old number format the card number formatting then uses is cards::legacyDottedInUse.

}  // namespace zr::config
