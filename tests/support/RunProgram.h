#pragma once

#include <string>
#include <vector>

namespace zr::test {

struct ProgramResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs a program with arguments (no shell), collects both output streams and its exit code.
ProgramResult runProgram(const std::string& path, const std::vector<std::string>& args);

}  // namespace zr::test
