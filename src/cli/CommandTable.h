#pragma once

#include <string>
#include <vector>

#include "cli/CliContext.h"

namespace zr::cli {

struct CliCommand {
    const char* name;
    const char* usage;  // the arguments, for the help text
    int (*run)(CliContext& context, const std::vector<std::string>& args);
    // The command talks to the device at --addr and waits for its answer: the broadcast
    // address 00, to which no device answers, is refused before anything is sent.
    bool answersAtAddress = true;
};

// Every command zrctl knows, in the order the help lists them.
const std::vector<CliCommand>& commandTable();

}  // namespace zr::cli
