#pragma once

#include <optional>
#include <string>

#include "core/fleet/DeviceContents.h"
#include "core/scripts/ScriptFile.h"

namespace zr::fleet {

// What an exported command script would leave in a device, taken from its write lines:
// the configuration block (the whole-block line, then the single-register lines over
// it), the identifier string, the protection level a "set" line sets, the card list
// (its record lines, in the surname mode the script sets or its header implies). A
// script without card lines leaves an empty list, as the export writes none for one.
// nullopt with `error` set when the script holds no configuration block, or its lines
// do not fit one family.
std::optional<DeviceContents> contentsOfScript(const scripts::ParsedScript& script,
                                               std::string& error);

}  // namespace zr::fleet
