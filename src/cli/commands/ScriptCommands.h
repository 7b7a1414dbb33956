#pragma once

#include <string>
#include <vector>

#include "cli/CliContext.h"

namespace zr::cli {

// script run FILE [--dry-run] [--family reader|controller|none]
//   Sends a command script to the device: every MODBUSOUT= line a function-16 write and
//   every MODBUSIN= line a function-3 read, at the line's address (not --addr) and with
//   its time-out (reads wait 1000 ms). The whole file is checked before anything is
//   sent; the export's template line (register XXXX) is left out. A read line that
//   also gives data (the answer form) checks the answer against it. Each read prints
//   what came back in the answer form; the first exchange that fails stops the run and
//   names its line. --dry-run opens no port and prints each request and what its line
//   means (--family: whose register table explains it; by default the one the script's
//   whole-block configuration line tells).
int runScript(CliContext& context, const std::vector<std::string>& args);

}  // namespace zr::cli
