/*
 * Maps a device's type code to the family whose configuration block it takes, and names that
 * family for files and for people.
 */
#include "core/fleet/DeviceContents.h"

#include "core/app/Language.h"

namespace zr::fleet {

std::optional<BlockFamily> blockFamilyOf(std::uint8_t typeCode) {
    switch (link::familyOf(typeCode)) {
        case link::Family::FuelController:
            return BlockFamily::Fuel;
        case link::Family::CardReader:
        case link::Family::TagReader:
            return BlockFamily::Reader;
        default:
            return std::nullopt;
    }
}

// A fixed word in any language: readProfile takes the same two words as the value of "Family".
const char* blockFamilyName(BlockFamily family) {
    return family == BlockFamily::Fuel ? "controller" : "reader";
}

std::string blockFamilyText(BlockFamily family) {
    return family == BlockFamily::Fuel ? app::tr2("контроллеры заправки", "fuel controllers")
                                       : app::tr2("считыватели карт", "card readers");
}

}  // namespace zr::fleet
