#include "cli/CliContext.h"

#include <cstdlib>
#include <iostream>

#include "core/app/Language.h"
#include "core/link/PortMessages.h"
#include "core/platform/HexText.h"
#include "core/platform/PortList.h"

namespace zr::cli {

void StderrLog::write(const std::string& text, int) { std::cerr << text << std::endl; }

CliContext::CliContext(GlobalOptions o) : options(std::move(o)), link(port) {
    link.setAddress(options.address);
}

int CliContext::speedIndex() const { return platform::speedIndexOf(options.line.baud).value_or(1); }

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
        log.error(link::portOpenErrorText(e, path));
        return false;
    }
    return true;
}

std::optional<GlobalOptions> parseGlobalOptions(const std::vector<std::string>& args,
                                                std::vector<std::string>& rest, std::string& error) {
    GlobalOptions o;
    std::size_t i = 0;
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.rfind("--", 0) != 0) break;
        if (i + 1 >= args.size()) {
            error = a + " needs a value";
            return std::nullopt;
        }
        const std::string& v = args[++i];
        if (a == "--port") {
            o.port = v;
        } else if (a == "--addr") {
            char* end = nullptr;
            const long n = std::strtol(v.c_str(), &end, 16);
            if (v.empty() || v.size() > 2 || *end || n < 0) {
                error = "--addr takes a hexadecimal address 00..FF";
                return std::nullopt;
            }
            o.address = static_cast<std::uint8_t>(n);
        } else if (a == "--baud") {
            const int baud = std::atoi(v.c_str());
            if (!platform::speedIndexOf(baud)) {
                error = "--baud takes 9600, 19200, 38400, 57600 or 115200";
                return std::nullopt;
            }
            o.line.baud = baud;
        } else if (a == "--format") {
            const auto f = platform::parseFrameFormat(v);
            if (!f) {
                error = "--format takes 8N1, 8N2, 8O1 or 8E1";
                return std::nullopt;
            }
            o.line.format = *f;
        } else if (a == "--lang") {
            if (v != "en" && v != "ru") {
                error = "--lang takes en or ru";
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

std::optional<std::uint16_t> parseRegister(const std::string& text) {
    if (text.empty() || text.size() > 4) return std::nullopt;
    char* end = nullptr;
    const unsigned long v = std::strtoul(text.c_str(), &end, 16);
    if (*end) return std::nullopt;
    return static_cast<std::uint16_t>(v);
}

std::optional<std::vector<std::uint8_t>> parseHexBytes(const std::string& text) {
    if (text.empty()) return std::nullopt;
    return platform::parseHex(text);
}

std::string toHex(const std::vector<std::uint8_t>& bytes) { return platform::toHex(bytes); }

}  // namespace zr::cli
