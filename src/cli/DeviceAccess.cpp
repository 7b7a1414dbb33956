/*
 * Opens the port, identifies the device and gathers the password data for a command that writes.
 * takePasswordOptions strips its options from the arguments; passwordContext then combines them
 * with the identified device and gets the password through passwordFrom. With --password-stdin
 * that consumes one line of standard input, so a second call would read the next line.
 */
#include "cli/DeviceAccess.h"

#include <cstdlib>
#include <iostream>

#include "core/app/Language.h"
#include "core/link/Identification.h"
#include "core/link/ReplyTimeouts.h"
#include "core/platform/Clock.h"
#include "core/protection/ProtectionData.h"

namespace zr::cli {

std::optional<IdentifiedDevice> identifyDevice(CliContext& c) {
    if (!c.openPort()) return std::nullopt;
    auto device = fleet::identifyDevice(c.link, platform::Clock::system(), c.log, c.speedIndex());
    if (!device)
        c.log.error(app::tr2("Устройство не опознано", "No device identified") + std::string("; ") +
                    c.lineDescription());
    return device;
}

std::string passwordFrom(const std::optional<std::string>& argument) {
    if (argument && *argument != "-") return *argument;
    if (argument) {
        std::string line;
        std::getline(std::cin, line);
        // A line from text with CRLF ends keeps its CR after getline; left in, it would count as a
        // password character.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
    }
    const char* value = std::getenv(kPasswordVariable);
    return value ? value : "";
}

bool takePasswordOptions(std::vector<std::string>& args, PasswordOptions& o, std::string& error) {
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // The mark itself is kept in rest, so that splitAtEndOfOptions can still find it.
        if (args[i] == "--") {
            // Operands from here on, whatever they look like: left for the command.
            rest.insert(rest.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
            break;
        }
        if (args[i] == "--password-stdin") {
            o.fromStdin = true;
        } else if (args[i] == "--password-folder") {
            if (i + 1 >= args.size()) {
                error = "--password-folder needs a folder";
                return false;
            }
            o.folder = args[++i];
        } else {
            rest.push_back(args[i]);
        }
    }
    if (o.folder.empty()) {
        const char* value = std::getenv(kPasswordFolderVariable);
        if (value) o.folder = value;
    }
    // args changes only on success; after an error the caller still has the original words.
    args = std::move(rest);
    return true;
}

protection::PasswordContext passwordContext(const IdentifiedDevice& device,
                                          const PasswordOptions& o) {
    protection::PasswordContext context;
    context.protectionSupported = device.features.protection;
    context.passwordField =
        passwordFrom(o.fromStdin ? std::optional<std::string>("-") : std::nullopt);
    // A password of another length stays in passwordField and is not taken as the current one.
    if (context.passwordField.size() == protection::kPasswordLength)
        context.currentPassword = context.passwordField;
    context.passwordFolder = o.folder;
    context.serial = device.identity.serial;
    return context;
}

}  // namespace zr::cli
