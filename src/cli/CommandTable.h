#pragma once

#include <string>
#include <vector>

#include "cli/CliContext.h"

namespace zr::cli {

struct CliCommand {
    const char* name;
    const char* usage;  // the arguments, for the help text
    int (*run)(CliContext& context, const std::vector<std::string>& args);
};

// Every command zrctl knows, in the order the help lists them.
const std::vector<CliCommand>& commandTable();

}  // namespace zr::cli
