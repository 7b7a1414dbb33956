// zrctl: the configurator's core from the command line.
#include <iostream>
#include <string>
#include <vector>

#include "cli/CliContext.h"
#include "cli/CommandTable.h"
#include "core/app/Language.h"
#include "core/link/PortMessages.h"
#include "core/platform/NetworkAddress.h"
#include "core/platform/CommandLine.h"
#include "zr/Version.h"

namespace {

// The caller picks the stream: standard output when the text was asked for, standard error after a
// mistake, so that it never mixes with results. The language named in it comes from the locale,
// not from --lang.
void printUsage(std::ostream& out) {
    out << "usage: zrctl [--port PATH] [--addr HH] [--baud N] [--format 8N1|8N2|8O1|8E1]\n"
           "             [--lang en|ru] [--json] COMMAND [ARGS]\n"
           "       zrctl --version\n"
           "  --port PATH    the serial port (default: the first port the system lists), or a\n"
           "                 serial device server: rfc2217://HOST:PORT (Telnet with COM port\n"
           "                 control) or tcp://HOST:PORT[?baud=N&format=8N1] (raw bytes, the\n"
           "                 line fixed at the server)\n"
           "  --addr HH      the device's Modbus address, 01..FF (default: F0)\n"
           "  --baud N       9600, 19200, 38400, 57600 or 115200 (default: 19200)\n"
           "  --format F     8N1, 8N2, 8O1 or 8E1 (default: 8N1)\n"
           "  --lang L       en or ru (default: from LC_ALL, LC_MESSAGES or LANG; now "
        << zr::cli::localeLanguage()
        << ")\n"
           "  --json         results as one JSON document, or one line of JSON per device\n"
           "                 where devices are served one after another (see the README)\n"
           "Registers are hexadecimal (0012), counts and speeds decimal; digits only.\n"
           "commands:\n";
    // Lists the same table that main dispatches on, so a new row there shows up here by itself.
    for (const auto& c : zr::cli::commandTable()) out << "  " << c.name << " " << c.usage << "\n";
    out << "Results go to standard output, messages to standard error. Exit 0 on success,\n"
           "1 when the device or a file failed, 2 on a usage error.\n"
           "Passwords never appear in the log. Give \"-\" for a password to read it from\n"
           "standard input, or leave it out to take it from the environment variable\n"
           "ZRCTL_PASSWORD; commands that unlock a protected device take the password from\n"
           "ZRCTL_PASSWORD or, with --password-stdin, from standard input, and look for\n"
           "recorded passwords in --password-folder DIR or ZRCTL_PASSWORD_FOLDER.\n";
}

}  // namespace

// Help and version are answered first, before the global options are parsed, so they need no valid
// port or command. Then come the language, the port name and the command lookup, each step
// returning the usage code on a mistake.
int main(int argc, char** argv) {
    using namespace zr::cli;
    // A named object made first, so it exists before any text is written and lasts until main
    // returns.
    const zr::platform::Utf8Console console;
    const std::vector<std::string> args = zr::platform::commandLineArguments(argc, argv);
    // "help" alone asks for this text; "help update" is a command.
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h" || (args[0] == "help" && args.size() == 1))) {
        printUsage(std::cout);
        return kExitOk;
    }
    if (args.size() == 1 && args[0] == "--version") {
        std::cout << "zrctl " << zr::kVersionText << "\n";
        return kExitOk;
    }
    std::vector<std::string> rest;
    std::string error;
    auto options = parseGlobalOptions(args, rest, error);
    // Options without a command parse well and leave the error text empty, hence the substitute
    // message.
    if (!options || rest.empty()) {
        std::cerr << "zrctl: " << (error.empty() ? "no command given" : error) << "\n";
        printUsage(std::cerr);
        return kExitUsage;
    }
    // Set ahead of the port check and the commands, so that texts picked through tr2 follow
    // --lang. Anything but exactly "en" selects Russian.
    zr::app::setLanguage(options->language == "en" ? zr::app::Language::English
                                                   : zr::app::Language::Russian);
    // Holds a value only when the name is bad. It is tested before the lookup, so a bad port is
    // reported ahead of an unknown command.
    if (const auto bad = zr::platform::checkPortName(options->port)) {
        std::cerr << "zrctl: --port " << zr::link::portNameErrorText(*bad, options->port) << "\n";
        return kExitUsage;
    }
    for (const auto& command : commandTable()) {
        if (rest[0] != command.name) continue;
        // Only commands that wait for an answer are refused at address 0; the others go on with
        // it.
        if (command.answersAtAddress && options->address == 0) {
            std::cerr << "zrctl: address 00 is the broadcast address, to which no device answers;"
                         " give the device's address (01..FF) with --addr\n";
            return kExitUsage;
        }
        CliContext context(*options);
        // The command gets the words after its own name: "tag write 5" passes {"write", "5"}, the
        // form runTag expects.
        const int code = command.run(context, {rest.begin() + 1, rest.end()});
        // A command can therefore return the usage code without printing anything, as runTag does,
        // and its usage line still appears.
        if (code == kExitUsage)
            std::cerr << "usage: zrctl " << command.name << " " << command.usage << "\n";
        return code;
    }
    // Reached only when no row matched, since every match returns from inside the loop.
    std::cerr << "zrctl: unknown command " << rest[0] << "\n";
    printUsage(std::cerr);
    return kExitUsage;
}
