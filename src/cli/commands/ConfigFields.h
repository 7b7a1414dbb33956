#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/config/DeviceConfig.h"

namespace zr::cli {

// The configuration block on the command line: one field per line, named after its
// control on the settings page without the prefix (cbDevMode is DevMode). Lists are
// entry numbers (printed as stored, even a value the list has no entry for; written only
// within the list), check boxes 0 or 1, the address two hexadecimal digits, the time offset
// in hours, the shift start and duration HH:MM, the factor and the cut-off decimal
// numbers with ".".
struct FieldLine {
    std::string name;
    std::string value;
};
std::vector<FieldLine> configFieldLines(const config::DeviceConfig& config);

// Applies one "name=value"; false with `error` set for an unknown name or a value out of
// its range.
bool setConfigField(config::DeviceConfig& config, std::string_view assignment, std::string& error);

// Whether one "name=value" is something at least one family's block takes, checked
// before a device is asked; false with `error` set otherwise.
bool checkConfigField(std::string_view assignment, std::string& error);

}  // namespace zr::cli
