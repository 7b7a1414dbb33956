#pragma once

#include <optional>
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

// The full path of a program found through PATH, or nullopt when it is not installed.
std::optional<std::string> findProgram(const std::string& name);

}  // namespace zr::test
