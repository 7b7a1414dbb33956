#pragma once

#include <string>
#include <vector>

#include "cli/CliContext.h"

namespace zr::cli {

// scan [--addrs F0-F8,D0-D7] [--speeds 9600,19200] [--formats 8N1,8E1] [--margin MS]
//      [--thorough] [--csv FILE]: every device on the line, one line on standard output
// per device as it is found (addr=F0 baud=9600 format=8N1 type=63 serial=... version=...
// name="..."), progress on a terminal, warnings and a summary on standard error. Exit 0
// when a device was found, 1 when none was.
int runScan(CliContext& context, const std::vector<std::string>& args);

}  // namespace zr::cli
