#pragma once

#include <string>
#include <vector>

#include "cli/CliContext.h"

namespace zr::cli {

// iotest [--yes]
//   The input/output test: tells how to loop the outputs back to the inputs, waits for
//   Enter on standard input (not with --yes), switches the outputs and checks every
//   input. Prints passed=yes|no; exits 1 when an input failed.
int runIoTest(CliContext& context, const std::vector<std::string>& args);

}  // namespace zr::cli
