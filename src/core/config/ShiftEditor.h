#pragma once

#include <cstdint>

#include "core/config/SettingsPage.h"

namespace zr::config {

inline constexpr int kMinutesPerDay = 24 * 60;

// The shift's start, end and duration hang together: changing one moves another.

// Start or end changed: the duration is end - start, or a day more when that is not
// positive (a shift over midnight; start equal to end is a whole day).
ShiftTimes withShiftBoundChanged(ShiftTimes shift);
// Duration changed: the end is start + duration, the time of day it falls on.
ShiftTimes withShiftDurationChanged(ShiftTimes shift);

// What the shift registers hold: the time of day of the start and of the duration as
// hours x 60 + minutes. A whole day is stored as 0.
std::uint16_t shiftStartRegister(const ShiftTimes& shift);
std::uint16_t shiftDurationRegister(const ShiftTimes& shift);
// The pickers for the stored start and duration: the end is start plus duration, past
// midnight the next day's time.
ShiftTimes shiftFromRegisters(std::uint16_t start, std::uint16_t duration);

}  // namespace zr::config
