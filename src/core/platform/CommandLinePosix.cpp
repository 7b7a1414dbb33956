/*
 * Takes argv as it stands, minus the program's name; the console needs no switching here, so
 * nothing is done.
 */
#include "core/platform/CommandLine.h"

namespace zr::platform {

std::vector<std::string> commandLineArguments(int argc, char** argv) {
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>{};
}

Utf8Console::Utf8Console() = default;
Utf8Console::~Utf8Console() = default;

}  // namespace zr::platform
