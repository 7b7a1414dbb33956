#pragma once

#include <span>
#include <string>

#include "core/config/TextPair.h"

namespace zr::config {

// The entries of the settings page's lists, in list order: the entry index is the value
// the configuration block stores.
std::span<const TextPair> fuelOrderItems();        // cbDevMode, 6 entries
std::span<const TextPair> accountingItems();       // cbTRK_USS, 4
std::span<const TextPair> valveModeItems();        // cbKlapan_Mode, 3
std::span<const TextPair> dampingItems();          // cbDamp, 6: "0" .. "500" ms
std::span<const TextPair> deviceSpeedItems();      // cbModBusSpeed, 5
std::span<const TextPair> deviceFormatItems();     // cbFormatModbus, 4
std::span<const TextPair> wiegandItems();          // cbWiegandList, 3
std::span<const TextPair> cardFormatItems();       // cbCardFormat, 5
std::span<const TextPair> holdReliabilityItems();  // cbErrCard, 3

// cbTimeZone: 25 entries for the offsets -12 .. +12 hours ("GMT-12" .. "GMT- 3" ..
// "GMT+ 0" .. "GMT+12"); entry = offset + 12.
inline constexpr int kTimeZoneCount = 25;
inline constexpr int kTimeZoneEntryOfGmt = 12;
std::string timeZoneItem(int entry);

// The entry index of the fuel order that meters the fuel out through the damped valve.
inline constexpr int kFuelOrderMetered = 5;

}  // namespace zr::config
