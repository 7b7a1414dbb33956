#pragma once

#include <cstdint>
#include <optional>

namespace zr::scripts {

// A command script serves one device family: its file name and the addresses a tracker
// may give the device differ.
enum class ScriptFamily { CardReader, FuelController };

// The fuelling controllers (53, 64) and the readers, the tag reader among them (52, 63,
// 71, 72); nullopt for any other type.
std::optional<ScriptFamily> scriptFamilyOf(std::uint8_t typeCode);

// "ModbusCommandsDOZE.txt" or "ModbusCommandsVAZA.txt".
const char* scriptFileName(ScriptFamily family);

// The addresses the family's devices take on a tracker's RS-485 line.
struct AddressRange {
    std::uint8_t lowest;
    std::uint8_t highest;
};
AddressRange scriptAddressRange(ScriptFamily family);

}  // namespace zr::scripts
