#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/config/DeviceConfig.h"

namespace zr::fleet {

// The files of a backup folder besides its manifest.
inline constexpr const char* kConfigFileName = "config.json";
inline constexpr const char* kIdentifierFileName = "identifier.txt";
inline constexpr const char* kProtectionFileName = "protection.json";
inline constexpr const char* kPasswordFileName = "password.txt";  // owner only

// "config.json": the configuration block as it travels ("raw", hexadecimal), which a
// restore writes back, and beside it the same block by field names as zrctl prints them
// ("fields"), for people and other programs to read.
std::string writeConfigFile(const config::DeviceConfig& block);
// The block from "raw"; nullopt with `error` set when the file is not JSON, "raw" is
// missing or not a block of the layout "layout" names.
std::optional<config::DeviceConfig> readConfigFile(std::string_view text, std::string& error);

// "protection.json": {"level": N}, the level register as read.
std::string writeProtectionFile(std::uint16_t level);
std::optional<std::uint16_t> readProtectionFile(std::string_view text, std::string& error);

}  // namespace zr::fleet
