#pragma once

#include "core/config/FuelConfig.h"
#include "core/config/ReaderConfig.h"
#include "core/config/SettingsPage.h"

namespace zr::config {

// What the settings page shows for a block read from the device. A value that names no
// entry of its list leaves that list without a selection; the rest is filled all the
// same. Numbers are shown as "%d", the conversion factor as "%.5f", the valve cut-off as
// "%.3f", the address as "%02X".
FuelSettingsPage showFuelConfig(const FuelConfig& config);
ReaderSettingsPage showReaderConfig(const ReaderConfig& config);

// The factor the fuel controller's pulse display divides by: the conversion factor, or
// 1.0 when that is 0.
float pulseFactorOf(float conversionFactor);

}  // namespace zr::config
