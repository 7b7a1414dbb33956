#pragma once

#include <string>
#include <vector>

#include "cli/CliContext.h"

namespace zr::cli {

// protect level                    level=N
// protect set LEVEL [PASSWORD|-]   LEVEL 1 settings, 2 settings and card list
// protect remove [PASSWORD|-]
// protect request                  request=KEY, to send to the maker's support
// protect reset RESPONSEKEY        remove protection with the support's answer
// A password "-" is read from standard input; without one, ZRCTL_PASSWORD is used.
// --password-folder DIR (or ZRCTL_PASSWORD_FOLDER) keeps the password files of set.
int runProtect(CliContext& context, const std::vector<std::string>& args);

// id read                 id=TEXT
// id write TEXT [--password-stdin] [--password-folder DIR]
int runId(CliContext& context, const std::vector<std::string>& args);

}  // namespace zr::cli
