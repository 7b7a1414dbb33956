#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zr::test {

struct ProgramResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// What else a program is started with: text on its standard input (closed after it),
// environment variables set on top of the test's own, and the folder it starts in.
struct ProgramInput {
    std::string standardInput;
    std::vector<std::pair<std::string, std::string>> environment;
    std::string workingDirectory;  // empty: the test's own
};

// Runs a program with arguments (no shell), collects both output streams and its exit code.
ProgramResult runProgram(const std::string& path, const std::vector<std::string>& args);
ProgramResult runProgram(const std::string& path, const std::vector<std::string>& args,
                         const ProgramInput& input);

// The full path of a program found through PATH, or nullopt when it is not installed.
std::optional<std::string> findProgram(const std::string& name);

}  // namespace zr::test
