#pragma once

#include <string>
#include <vector>

#include "cli/CliContext.h"

namespace zr::cli {

// export --family reader|controller|tag [--config-raw HEX] [--cards FILE]
//        [--level N --password P|-] [--password-folder DIR] [--id TEXT]
//        [--names|--no-names] --out FILE
//   The command script the window's "Save Modbus commands" writes, from these values:
//   the configuration block as it travels (default: the settings page as the program
//   starts), a card list file of any kind, the protection level (0..2) and password
//   (else ZRCTL_PASSWORD), the identifier, the surname mode. Only fuelling controllers
//   take --id and --level.
//   With --port the device is read first (configuration, identifier, protection level,
//   card list, surname mode; a recorded password from the password folder) and the
//   options given replace what was read.
int runExport(CliContext& context, const std::vector<std::string>& args);

}  // namespace zr::cli
