#pragma once

#include <string>
#include <vector>

#include "cli/CliContext.h"

namespace zr::cli {

// watch [--seconds N]: identify, then poll every 200 ms, printing each new card as the
// new-card list shows it (and the clock and counter of a fuel controller when they change).
int runWatch(CliContext& context, const std::vector<std::string>& args);
// search --mode 0|1|2: the address and speed search; prints addr=HH baud=N format=8XN.
int runSearch(CliContext& context, const std::vector<std::string>& args);

}  // namespace zr::cli
