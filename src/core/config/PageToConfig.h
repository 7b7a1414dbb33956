#pragma once

#include "core/config/FuelConfig.h"
#include "core/config/ReaderConfig.h"
#include "core/config/SettingsPage.h"

namespace zr::config {

// Builds the block to write from the settings page, on top of the image last read or
// written. The text fields follow their rules (empty periods and values 0, empty
// threshold 1, empty factor and cut-off 1.0, "." as decimal separator, an empty address
// the family's default). A list without a selection, and an address field that is not
// hexadecimal, keep the image's value: the device keeps what it had.
//
// `wiegandInterface`: the device passes card numbers on over Wiegand (capability bit 2,
// or forced on for newer firmware); then bits 3..4 come from cbWiegandList, otherwise
// bit 3 from cbI_Class and bit 4 is 0.
FuelConfig buildFuelConfig(const FuelSettingsPage& page, const FuelConfig& image,
                           bool wiegandInterface);
ReaderConfig buildReaderConfig(const ReaderSettingsPage& page, const ReaderConfig& image,
                               bool wiegandInterface);

}  // namespace zr::config
