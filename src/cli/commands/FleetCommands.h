#pragma once

#include <string>
#include <vector>

#include "cli/CliContext.h"

namespace zr::cli {

// Options the three share: --addrs LIST (the devices of a line at these addresses, one
// after another), --scan (every device the line scan finds at the addresses of --addrs,
// or all, at the speeds of --speeds and the formats of --formats, or the global --baud
// and --format), --ports P1,P2 (one line per port, served at the same time),
// --password-stdin, --password-folder DIR. A summary table (or with --json one JSON line
// per device and a last summary line) goes to standard output.

// backup [--out DIR] [--with-passwords] [--no-log]
//   One folder per device, named by type and serial, under DIR (default: the current
//   folder).
int runBackup(CliContext& context, const std::vector<std::string>& args);

// restore DIR [--dry-run]
//   DIR is a device's backup folder, or a folder of such folders: each device then takes
//   the one named after it.
int runRestore(CliContext& context, const std::vector<std::string>& args);

// provision PROFILE [--dry-run]
//   PROFILE is a backup folder or a profile file; devices of the other family are
//   skipped and named.
int runProvision(CliContext& context, const std::vector<std::string>& args);

// diff A B
//   A and B are each a device (dev:PORT@ADDR, at the global --baud and --format), a backup
//   folder or an exported command script. Exit 0 when equal, 1 when different, 2 on errors.
int runDiff(CliContext& context, const std::vector<std::string>& args);

}  // namespace zr::cli
