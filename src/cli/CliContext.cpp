/*
 * Turns the words of the command line into a working context: the options, the port and the Modbus
 * link built on it. parseGlobalOptions comes first and leaves the command words in rest; a
 * CliContext is built from its result, and openPort then picks a path, opens it and records it in
 * portInUse. The options member is shared state: openPort may replace options.line, so speedIndex
 * and lineDescription give the effective line only after it. The free functions at the end split
 * and check command arguments and keep no state.
 */
#include "cli/CliContext.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string_view>

#include "core/app/Language.h"
#include "core/link/PortMessages.h"
#include "core/platform/HexText.h"
#include "core/platform/NumberText.h"
#include "core/platform/PortList.h"

namespace zr::cli {

void StderrLog::write(const std::string& text, int) {
    std::cerr << text << std::endl;
}

// The port listener captures this, so the context must stay at one address while the port can
// still call it. The link is built on port, which the class declares before it and which is
// therefore constructed first.
CliContext::CliContext(GlobalOptions o) : options(std::move(o)), link(port) {
    link.setAddress(options.address);
    port.setConnectionListener([this](platform::ConnectionChange change) {
        const std::string text = link::connectionChangeText(change, port.name());
        if (change == platform::ConnectionChange::Lost)
            log.error(text);
        else
            log.info(text);
    });
}

// The fallback 1 serves a line whose speed has no index. --baud cannot bring one in, as
// parseGlobalOptions refuses it, but settings fixed by a network address are not checked here.
int CliContext::speedIndex() const {
    return platform::speedIndexOf(options.line.baud).value_or(1);
}

std::string CliContext::portPath() {
    if (!options.port.empty()) return options.port;
    const auto ports = platform::listPorts();
    if (ports.empty()) {
        log.error(app::tr2("Нет последовательных портов", "No serial ports found"));
        return {};
    }
    return ports.front();
}

bool CliContext::openPort() {
    const std::string path = portPath();
    if (path.empty()) return false;
    const platform::OpenError e = port.open(path, options.line);
    if (e != platform::OpenError::None) {
        // A command does not wait for a server to come up: it fails now.
        port.close();
        log.error(link::portOpenErrorText(e, path));
        return false;
    }
    // Set only after a successful open, so that lineDescription names the path in use, including
    // one picked from the system's list.
    portInUse = path;
    // A raw network port's line is what its server is set to, when the address says it:
    // the time-outs and the messages follow it.
    if (const auto fixed = port.lineControl().fixedSettings) options.line = *fixed;
    return true;
}

std::string CliContext::lineDescription() const {
    const std::string path = portInUse.empty() ? options.port : portInUse;
    // The path is joined outside the buffer, so a long one is not cut; snprintf would shorten the
    // rest rather than overrun it.
    char text[96];
    std::snprintf(
        text, sizeof text, app::tr2("адрес %02X, %d бит/с, %s", "address %02X, %d bit/s, %s"),
        options.address, options.line.baud, platform::frameFormatName(options.line.format).c_str());
    return app::tr2("порт ", "port ") + path + ", " + text;
}

std::string localeLanguage() {
    // The first variable that is set and not empty decides alone: with LC_ALL=C and
    // LANG=ru_RU.UTF-8 the result is en.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return std::string_view(value).starts_with("ru") ? "ru" : "en";
    }
    return "en";
}

std::optional<GlobalOptions> parseGlobalOptions(const std::vector<std::string>& args,
                                                std::vector<std::string>& rest,
                                                std::string& error) {
    GlobalOptions o;
    o.language = localeLanguage();
    std::size_t i = 0;
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.rfind("--", 0) != 0) break;
        // Tested before the value check below, since the mark takes no value; stepping past it
        // keeps it out of rest.
        if (a == "--") {
            ++i;
            break;
        }
        if (a == "--json") {
            o.json = true;
            continue;
        }
        if (i + 1 >= args.size()) {
            error = a + " needs a value";
            return std::nullopt;
        }
        const std::string& v = args[++i];
        if (a == "--port") {
            o.port = v;
        } else if (a == "--addr") {
            const auto address = platform::parseHexDigits(v, 2);
            if (!address) {
                error = "--addr " + v + ": an address is one or two hexadecimal digits, 01..FF";
                return std::nullopt;
            }
            o.address = static_cast<std::uint8_t>(*address);
        } else if (a == "--baud") {
            // The limit keeps the number within int before the cast; the speed must then also have
            // an index.
            const auto baud = platform::parseDecimalDigits(v, 1000000);
            if (!baud || !platform::speedIndexOf(static_cast<int>(*baud))) {
                error = "--baud " + v + ": the speed is 9600, 19200, 38400, 57600 or 115200";
                return std::nullopt;
            }
            o.line.baud = static_cast<int>(*baud);
        } else if (a == "--format") {
            const auto f = platform::parseFrameFormat(v);
            if (!f) {
                error = "--format " + v + ": the format is 8N1, 8N2, 8O1 or 8E1";
                return std::nullopt;
            }
            o.line.format = *f;
        } else if (a == "--lang") {
            if (v != "en" && v != "ru") {
                error = "--lang " + v + ": the language is en or ru";
                return std::nullopt;
            }
            o.language = v;
        } else {
            error = "unknown option " + a;
            return std::nullopt;
        }
    }
    rest.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
    return o;
}

// Only the first mark splits: a -- b -- c gives the word a and the operands b, -- and c.
CommandWords splitAtEndOfOptions(const std::vector<std::string>& args) {
    const auto end = std::find(args.begin(), args.end(), "--");
    CommandWords split;
    split.words.assign(args.begin(), end);
    if (end != args.end()) split.operands.assign(end + 1, args.end());
    return split;
}

std::vector<std::string> withoutEndOfOptions(const std::vector<std::string>& args) {
    CommandWords split = splitAtEndOfOptions(args);
    split.words.insert(split.words.end(), split.operands.begin(), split.operands.end());
    return split.words;
}

std::optional<std::uint16_t> parseRegister(const std::string& text) {
    const auto reg = platform::parseHexDigits(text, 4);
    if (!reg) return std::nullopt;
    return static_cast<std::uint16_t>(*reg);
}

std::optional<std::vector<std::uint8_t>> parseHexBytes(const std::string& text) {
    // Refused here, so an empty argument is an error whatever parseHex makes of empty text.
    if (text.empty()) return std::nullopt;
    return platform::parseHex(text);
}

std::string toHex(const std::vector<std::uint8_t>& bytes) {
    return platform::toHex(bytes);
}

}  // namespace zr::cli
