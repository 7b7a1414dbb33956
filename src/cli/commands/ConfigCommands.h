#pragma once

#include <string>
#include <vector>

#include "cli/CliContext.h"

namespace zr::cli {

// config read: the configuration block, one field=value line per field, then
//   raw=<the block as it travels, lower-case hex>.
// config write [--raw HEX] [--set-clock] [--password-stdin] [--password-folder DIR]
//              [field=value ...]: reads the block, replaces it with HEX, changes the
//   fields, and saves it as the settings page does (unlocking a protected device).
int runConfig(CliContext& context, const std::vector<std::string>& args);
// clock set: writes the PC's time to the device clock.
int runClock(CliContext& context, const std::vector<std::string>& args);

}  // namespace zr::cli
