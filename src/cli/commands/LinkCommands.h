#pragma once

#include <string>
#include <vector>

#include "cli/CliContext.h"

namespace zr::cli {

// ports: one port name per line.
int runPorts(CliContext& context, const std::vector<std::string>& args);
// identify: up to 5 attempts, then type=, caps=, serial=, version=, firmware=, title=.
int runIdentify(CliContext& context, const std::vector<std::string>& args);
// read REG COUNT: function 3; the data bytes as lower-case hex on one line.
int runRead(CliContext& context, const std::vector<std::string>& args);
// write REG HEXBYTES: function 16 with those bytes.
int runWrite(CliContext& context, const std::vector<std::string>& args);

}  // namespace zr::cli
