#include "sim/SimOptions.h"

#include <cstdlib>

#include "core/link/DeviceType.h"

namespace zr::sim {

const char* const kSimUsage =
    "usage: zrsim [--type 52|53|63|64|71|72] [--version TEXT] [--serial N] [--caps N]\n"
    "             [--addr HH] [--baud N] [--format 8N1|8N2|8O1|8E1] [--link PATH]\n"
    "             [--wire-time] [--silent] [--protection 1|2 --password XXXXXXXX]\n"
    "             [--tag-cycle MS]\n"
    "       zrsim --response-key REQUESTKEY\n"
    "Runs one simulated device behind a pseudo-terminal, prints the path to open, and\n"
    "serves until killed. SIGUSR1 pulls or plugs the cable (silence on and off);\n"
    "SIGUSR2 spoils the CRC of the next answer only; SIGPWR switches the device off\n"
    "and on, so that a speed or frame format written to its configuration takes effect\n"
    "(a new address takes effect at once).\n"
    "A fuel controller may start protected with --protection and --password.\n"
    "A magnetic-tag reader (--type 71) with --tag-cycle MS has a blank tag laid on it\n"
    "for MS milliseconds, then taken away for as long, over and over.\n"
    "--response-key prints the response key that removes the protection of a device\n"
    "showing REQUESTKEY, as the maker's support would; the support secret comes from\n"
    "the environment variable ZRSIM_SUPPORT_SECRET, or the built-in default.\n"
    "The device answers only at its address and at its speed and format. A pty shows\n"
    "the speed, odd parity and two stop bits, but not even parity: 8E1 and 8N1 are one.\n";

std::string defaultVersion(std::uint8_t typeCode) {
    switch (typeCode) {
        case link::kTypeVaza: return "VAZA-2.17";
        case link::kTypeDoze: return "DOZE-1.31";
        case link::kTypeZova: return "ZOVA-2.18";
        case link::kTypeDuzi: return "DUZI-1.25";
        case link::kTypeTagReader: return "ZOVA-1.05";
        case link::kTypeVivo: return "VIVO-2.18";
        default: return "UNKN-1.00";
    }
}

namespace {

bool parseNumber(const std::string& text, int base, long max, long& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, base);
    if (*end != '\0' || v < 0 || v > max) return false;
    out = v;
    return true;
}

}  // namespace

std::optional<SimOptions> parseSimOptions(const std::vector<std::string>& args, std::string& error) {
    SimOptions o;
    bool versionGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        long n = 0;
        if (a == "--wire-time") {
            o.endpoint.wireTime = true;
        } else if (a == "--silent") {
            o.silent = true;
        } else if (a == "--type") {
            if (!value(v) || !parseNumber(v, 10, 255, n)) return error += " (type code)", std::nullopt;
            o.device.typeCode = static_cast<std::uint8_t>(n);
        } else if (a == "--version") {
            if (!value(v)) return std::nullopt;
            o.device.version = v;
            versionGiven = true;
        } else if (a == "--serial") {
            if (!value(v) || !parseNumber(v, 10, 0xFFFFFFFFL, n)) return error += " (serial)", std::nullopt;
            o.device.serial = static_cast<std::uint32_t>(n);
        } else if (a == "--caps") {
            if (!value(v) || !parseNumber(v, 0, 255, n)) return error += " (caps)", std::nullopt;
            o.device.caps = static_cast<std::uint8_t>(n);
        } else if (a == "--addr") {
            if (!value(v) || !parseNumber(v, 16, 255, n)) return error += " (hexadecimal address)", std::nullopt;
            o.device.address = static_cast<std::uint8_t>(n);
        } else if (a == "--baud") {
            if (!value(v) || !parseNumber(v, 10, 1000000, n) || !platform::speedIndexOf(static_cast<int>(n)))
                return error += " (9600, 19200, 38400, 57600 or 115200)", std::nullopt;
            o.device.line.baud = static_cast<int>(n);
        } else if (a == "--format") {
            if (!value(v)) return std::nullopt;
            const auto f = platform::parseFrameFormat(v);
            if (!f) return error = "--format takes 8N1, 8N2, 8O1 or 8E1", std::nullopt;
            o.device.line.format = *f;
        } else if (a == "--protection") {
            if (!value(v) || !parseNumber(v, 10, 2, n) || n == 0)
                return error = "--protection takes 1 or 2", std::nullopt;
            o.device.protectionLevel = static_cast<std::uint16_t>(n);
        } else if (a == "--password") {
            if (!value(v) || v.size() != 8)
                return error = "--password takes 8 characters", std::nullopt;
            o.device.password = v;
        } else if (a == "--response-key") {
            if (!value(v)) return std::nullopt;
            o.requestKey = v;
        } else if (a == "--tag-cycle") {
            if (!value(v) || !parseNumber(v, 10, 3600000, n) || n < 50)
                return error = "--tag-cycle takes 50 to 3600000 milliseconds", std::nullopt;
            o.tagCycleMs = static_cast<int>(n);
        } else if (a == "--link") {
            if (!value(v)) return std::nullopt;
            o.endpoint.linkPath = v;
        } else {
            error = "unknown option " + a;
            return std::nullopt;
        }
    }
    if ((o.device.protectionLevel != 0) != !o.device.password.empty()) {
        error = "--protection and --password go together";
        return std::nullopt;
    }
    if (o.tagCycleMs != 0 && o.device.typeCode != link::kTypeTagReader) {
        error = "--tag-cycle needs --type 71";
        return std::nullopt;
    }
    if (!versionGiven) o.device.version = defaultVersion(o.device.typeCode);
    return o;
}

}  // namespace zr::sim
