#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/config/DeviceConfig.h"

namespace zr::config {

// The configuration block by field names, as zrctl prints and takes it and as the
// profiles of provisioning name it: one field per line, named after its control on the
// settings page without the prefix (cbDevMode is DevMode). Lists are
// entry numbers (printed as stored, even a value the list has no entry for; written only
// within the list), check boxes 0 or 1, the address two hexadecimal digits, the time offset
// in hours, the shift start and duration HH:MM, the factor and the cut-off decimal
// numbers with ".".
struct FieldLine {
    std::string name;
    std::string value;
};
std::vector<FieldLine> configFieldLines(const DeviceConfig& config);

// Applies one "name=value"; false with `error` set for an unknown name or a value out of
// its range.
bool setConfigField(DeviceConfig& config, std::string_view assignment, std::string& error);

// Whether one "name=value" is something at least one family's block takes, checked
// before a device is asked; false with `error` set otherwise.
bool checkConfigField(std::string_view assignment, std::string& error);

// The field name of a settings page control: the control's name without its lower-case
// prefix ("cbDevMode" gives "DevMode", "ShiftBegin" stays).
std::string fieldNameOfControl(std::string_view control);

// Which families' blocks have a field of this name.
struct FieldFamilies {
    bool fuel = false;
    bool reader = false;
};
FieldFamilies familiesOfField(std::string_view name);

}  // namespace zr::config
