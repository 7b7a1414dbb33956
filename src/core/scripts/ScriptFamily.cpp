/*
 * Maps a device type code to one of two script families, and each family to its file name and
 * address range.
 */
#include "core/scripts/ScriptFamily.h"

#include "core/link/DeviceType.h"

namespace zr::scripts {

std::optional<ScriptFamily> scriptFamilyOf(std::uint8_t typeCode) {
    switch (link::familyOf(typeCode)) {
        case link::Family::FuelController:
            return ScriptFamily::FuelController;
        case link::Family::CardReader:
        // Tag readers share the card readers' script, file name and range.
        case link::Family::TagReader:
            return ScriptFamily::CardReader;
        case link::Family::None:
            break;
    }
    return std::nullopt;
}

const char* scriptFileName(ScriptFamily family) {
    return family == ScriptFamily::FuelController ? "ModbusCommandsDOZE.txt"
                                                  : "ModbusCommandsVAZA.txt";
}

AddressRange scriptAddressRange(ScriptFamily family) {
    // F0..F8 lies in both ranges, so an address alone does not tell the family.
    return family == ScriptFamily::FuelController ? AddressRange{0xD0, 0xF9}
                                                  : AddressRange{0xF0, 0xF8};
}

}  // namespace zr::scripts
