#pragma once

#include <string>
#include <vector>

#include "cli/CliContext.h"

namespace zr::cli {

// tag write N [--increment] [--auto] [--count K] [--seconds S] [--report-host HOST]:
// production writing on the magnetic-tag reader. Writes the serial part N into the next
// tag laid on the reader (with --auto into every new tag, stepping N on with
// --increment), prints written=SERIAL for each, and reports each one to the production
// database (the ReportHost setting, or HOST). Ends after one tag by hand, after K tags,
// after S seconds, or on Ctrl+C.
int runTag(CliContext& context, const std::vector<std::string>& args);

}  // namespace zr::cli
