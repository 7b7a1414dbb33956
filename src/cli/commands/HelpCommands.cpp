/*
 * Downloads the help file into the program folder, from the host named on the command line or else
 * from the program's settings.
 */
#include "cli/commands/HelpCommands.h"

#include <iostream>

#include "cli/commands/ProgramSettings.h"
#include "core/net/HelpFile.h"
#include "core/platform/Paths.h"

namespace zr::cli {

int runHelp(CliContext& c, const std::vector<std::string>& words) {
    const auto [args, operands] = splitAtEndOfOptions(words);
    std::string host;
    if (!operands.empty()) return kExitUsage;
    // The exact word counts make "update --host" without a value a usage error.
    if (args.size() == 3 && args[0] == "update" && args[1] == "--host")
        host = args[2];
    else if (args.size() == 1 && args[0] == "update")
        host = programServers().helpHost;
    else
        return kExitUsage;
    const auto folder = platform::programFolder();
    // Any result but Replaced exits with failure, so file= is printed only for a file just
    // replaced.
    if (net::updateHelpFile(folder, host, c.log) != net::HelpUpdate::Replaced) return kExitFailure;
    std::cout << "file=" << net::helpFilePath(folder).string() << std::endl;
    return kExitOk;
}

}  // namespace zr::cli
