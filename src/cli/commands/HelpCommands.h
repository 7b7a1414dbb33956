#pragma once

#include <string>
#include <vector>

#include "cli/CliContext.h"

namespace zr::cli {

// help update [--host HOST]: downloads the help file from the help server (the
// HelpHost setting, or HOST) into the program folder; prints file=PATH.
int runHelp(CliContext& context, const std::vector<std::string>& args);

}  // namespace zr::cli
