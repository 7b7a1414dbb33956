#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/app/Log.h"
#include "core/config/ConfigDifferences.h"
#include "core/config/DeviceConfig.h"
#include "core/link/ModbusLink.h"
#include "core/platform/Clock.h"
#include "core/protection/Protection.h"

namespace zr::config {

struct SaveConfigInput {
    bool deviceConnected = false;
    std::uint8_t typeCode = 0;
    int pcSpeedIndex = 1;               // the PC's speed list cbBaudRate: time-out and speed check
    std::uint8_t deviceAddress = 0;     // the address the PC talks to
    DeviceConfig block;                 // built from the page (buildFuelConfig / buildReaderConfig)
    std::optional<DeviceConfig> image;  // the block last read or written
    protection::PasswordContext password;     // fuel controllers unlock with it
    // The identifier string, written after the block on devices that have it. Give it only
    // when it was read from this device: otherwise the save would replace the device's
    // text with whatever the field happens to hold.
    std::optional<std::string> userString;
    bool setClockAfter = false;             // cbSetSave, fuel controllers
};

struct SaveConfigResult {
    bool blockSent = false;  // the write was made: `block` is the new image
    // and the device answered it and holds every field as written (read back and
    // compared)
    bool written = false;
    // The block as read back after an answered write: what the device holds now.
    std::optional<DeviceConfig> readBack;
    // The fields the device holds otherwise than written, named as the page shows them.
    std::vector<ConfigFieldDifference> notTaken;
    // The card number format differs from the image's: new cards captured so far were
    // shown in the old format, and the caller empties their list.
    bool cardFormatChanged = false;
    bool speedChanged = false;
    // The device now listens at another address than the PC's: the caller clears
    // linkUp so that the device is identified again at the address the PC uses.
    bool addressChanged = false;
    protection::UnlockResult unlock;  // level read and current password for the Protection page
    std::optional<bool> clockSet;   // when the clock was set after the save
    // When an identifier went with the save: whether the device took it.
    std::optional<bool> userStringWritten;
};

// Saves the settings page to the device: the connection guard, the unlock of a protected
// fuel controller, the block write with its messages, the identifier string, the speed
// and address change messages, the restore of protection and, when asked, the clock.
SaveConfigResult saveConfiguration(link::ModbusLink& link, platform::Clock& clock, app::Log& log,
                                   const SaveConfigInput& input);

}  // namespace zr::config
