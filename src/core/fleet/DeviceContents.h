#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/cards/CardList.h"
#include "core/config/DeviceConfig.h"
#include "core/link/DeviceType.h"

namespace zr::fleet {

// What a device holds as far as a backup keeps it, from the device itself, a backup
// folder or a command script. A part that the source does not have, or that the device
// does not offer (the identifier of a card reader), is empty and is not compared.
struct DeviceContents {
    link::DeviceIdentity identity;
    std::optional<config::DeviceConfig> config;
    std::optional<std::string> identifier;         // UTF-8, fuel controllers that hold one
    std::optional<std::uint16_t> protectionLevel;  // devices with protection
    std::optional<bool> surnameMode;               // devices that can store surnames
    std::optional<cards::CardList> cards;          // sorted by number
};

// The device families a backup or a profile is for: a configuration block fits every
// type of its family.
enum class BlockFamily { Reader, Fuel };
std::optional<BlockFamily> blockFamilyOf(std::uint8_t typeCode);
const char* blockFamilyName(BlockFamily family);  // "reader", "controller"
// "card readers" / "fuel controllers" in the language of the run.
std::string blockFamilyText(BlockFamily family);

}  // namespace zr::fleet
