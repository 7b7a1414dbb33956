#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/app/Log.h"
#include "core/config/DeviceConfig.h"
#include "core/config/SettingsPage.h"
#include "core/link/ModbusLink.h"

namespace zr::config {

enum class ConfigReadStatus {
    Read,
    NotRead,        // nothing arrived
    ResponseError,  // the answer did not validate
    PacketError,    // valid, but not the block's length
    NoBlock,        // the device type has no configuration block
};

struct ReadConfigInput {
    std::uint8_t typeCode = 0;
    int speedIndex = 1;          // of the PC's port: sets the answer time-out
    bool withMessages = true;    // the start and success lines; failures are always logged
    bool hasUserString = false;  // fuel controllers with the identifier string (by firmware)
};

struct ReadConfigResult {
    ConfigReadStatus status = ConfigReadStatus::NoBlock;
    std::vector<std::uint8_t> raw;      // the block as it travelled
    std::optional<DeviceConfig> image;  // the block as typed fields, kept by the window
    std::optional<FuelSettingsPage> fuelPage;
    std::optional<ReaderSettingsPage> readerPage;  // the output editors are rebuilt on it
    std::optional<float> pulseFactor;              // fuel controllers: the pulse display's divisor
    std::optional<std::string> userString;         // when it was read
    bool ok() const { return status == ConfigReadStatus::Read; }
};

// Reads the configuration block of the connected device and what the settings page shows
// for it; then, on fuel controllers that have it, the identifier string. A failed read
// leaves everything as it was: nothing in the result is to be applied.
ReadConfigResult readConfiguration(link::ModbusLink& link, app::Log& log,
                                   const ReadConfigInput& input);

}  // namespace zr::config
