#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "core/config/FuelConfig.h"
#include "core/config/ReaderConfig.h"

namespace zr::config {

// The configuration block of whichever family is connected.
using DeviceConfig = std::variant<FuelConfig, ReaderConfig>;

BlockLayout layoutOf(const DeviceConfig& config);

// The block as it travels, 28 or 14 bytes.
std::vector<std::uint8_t> encodeConfig(const DeviceConfig& config);
// nullopt when the length does not fit the layout.
std::optional<DeviceConfig> decodeConfig(BlockLayout layout, std::span<const std::uint8_t> block);

// The registers both families share.
const InterfaceWord& portOf(const DeviceConfig& config);
InterfaceWord& portOf(DeviceConfig& config);
const CardReading& cardsOf(const DeviceConfig& config);

}  // namespace zr::config
