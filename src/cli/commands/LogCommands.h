#pragma once

#include <string>
#include <vector>

#include "cli/CliContext.h"

namespace zr::cli {

// log read [--out FILE] [--csv FILE]
//   The fuel controller's event log: --out writes the text file the program writes as
//   "LogList.txt" (same bytes), --csv one row per record for spreadsheets (UTF-8,
//   English column names, ISO 8601 times); at least one of them. Prints records=N.
//   Exits 1 when the device went silent before the end (the files hold what was read).
// log erase [--password-stdin] [--password-folder DIR]
//   Erases the event log, presenting the password when the device protects its settings.
int runLog(CliContext& context, const std::vector<std::string>& args);

}  // namespace zr::cli
