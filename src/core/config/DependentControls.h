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
CardFormatDependents cardFormatDependents(std::uint8_t typeCode, std::optional<int> cardFormatEntry);

// The two old number formats that the card number formatting consults: a card reader
// (VAZA, ZOVA, VIVO) with cbLegacy ticked; DUZI from 1.24 or DOZE from 1.30 with
// cbOldVRFC ticked.
bool readerLegacyFormat(std::uint8_t typeCode, bool legacyTicked);
bool fuelOldFormat(std::uint8_t typeCode, int firmwareVersion, bool oldVrfcTicked);

}  // namespace zr::config
