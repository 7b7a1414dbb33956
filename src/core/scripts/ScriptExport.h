#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/cards/CardList.h"
#include "core/config/DeviceConfig.h"
#include "core/platform/Clock.h"
#include "core/scripts/ScriptFamily.h"

namespace zr::scripts {

// What the export takes from the window: the identified device, the settings page, the
// identifier, the protection level and password, and the card list.
struct ScriptExportInput {
    std::uint8_t typeCode = 0;  // the identified device; decides family and template
    // The configuration as a configuration write builds it from the settings page.
    config::DeviceConfig block;
    std::string addressField;  // edModBusAddrCR as shown
    std::string identifier;    // teUserString (fuelling controllers)
    int levelItem = 0;         // cbLevelDefence: 0 none, 1 settings, 2 settings and cards
    std::string password;      // the current password after it was resolved
    cards::CardList cards;
    bool surnameMode = false;       // cbWhithFamily
    bool surnamesSupported = true;  // whether the device can store surnames
    platform::WallTime now;         // stamps the card list header
};

struct ScriptExportResult {
    ScriptFamily family = ScriptFamily::CardReader;
    std::string fileName;
    std::string bytes;  // Windows-1251, every line ending with CR LF
    // The address every line carries, and the text the address field takes when the
    // field's address was outside the family's range.
    std::uint8_t address = 0;
    std::optional<std::string> correctedAddressField;
    // The card list sorted by number, names cut to what a card image holds: the list
    // the window shows afterwards, as after a card-list write.
    cards::CardList cards;
    bool surnameMode = false;       // the mode the card lines use
    bool passwordIncluded = false;  // the protection commands carry the password
};

// The device address of a script: the field's first two characters read as hexadecimal
// (an empty field the family's default; a field that is not hexadecimal the address the
// block holds), moved into the family's range.
struct ScriptAddress {
    std::uint8_t address = 0;
    std::optional<std::string> correctedField;
};
ScriptAddress scriptAddress(ScriptFamily family, const std::string& field,
                            std::uint8_t blockAddress);

// The command script of the device's configuration and card list. nullopt when the type
// belongs to neither family (or the block is not the family's): nothing is written then.
std::optional<ScriptExportResult> exportScript(ScriptExportInput input);

}  // namespace zr::scripts
