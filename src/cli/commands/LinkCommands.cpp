/*
 * Lists the ports, identifies a device, and reads or writes its registers directly. Reading and
 * writing check their arguments before the port is opened, so wrong usage sends nothing on the
 * line. Results go to standard output and failures to the log or standard error, which keeps the
 * output fit for scripts.
 */
#include "cli/commands/LinkCommands.h"

#include <cstdio>
#include <iostream>

#include "cli/DeviceAccess.h"
#include "cli/JsonOutput.h"
#include "core/app/Language.h"
#include "core/link/DeviceType.h"
#include "core/link/ReplyTimeouts.h"
#include "core/platform/NumberText.h"
#include "core/platform/PortList.h"

namespace zr::cli {

using app::tr2;

namespace {

// Gives the error first as text for the user and then in brackets in its technical form, with the
// exception code.
void logExchangeFailure(CliContext& c, const char* ruSubject, const char* enSubject,
                        const link::Exchange& ex) {
    std::string text = tr2(std::string(ruSubject) + " - ", std::string(enSubject) + ": ") +
                       link::userText(ex.error) + " (" +
                       link::describe(ex.error, ex.exceptionCode) + ")";
    // The line settings are added only when nothing answered, since a wrong speed, format or
    // address is then a likely cause. A device that replied with an error has shown that they
    // work.
    if (!ex.answered()) text += "; " + c.lineDescription();
    c.log.error(text);
}

}  // namespace

int runPorts(CliContext&, const std::vector<std::string>& args) {
    if (!withoutEndOfOptions(args).empty()) return kExitUsage;
    for (const auto& name : platform::listPorts()) std::cout << name << "\n";
    return kExitOk;
}

int runIdentify(CliContext& c, const std::vector<std::string>& args) {
    if (!withoutEndOfOptions(args).empty()) return kExitUsage;
    const auto device = identifyDevice(c);
    if (!device) return kExitFailure;
    if (c.options.json) {
        printJson(std::cout, identityJson(*device));
        return kExitOk;
    }
    const link::DeviceIdentity& id = device->identity;
    char caps[8];
    std::snprintf(caps, sizeof caps, "0x%02X", id.caps);
    // The type code is widened to int because an 8-bit value would be printed as a character. The
    // serial line stays empty when the number was not read, so that a default value is not taken
    // for a real one.
    std::cout << "type=" << int{id.typeCode} << "\n"
              << "caps=" << caps << "\n"
              << "serial=" << (device->serialRead ? link::serialText(id.serial) : std::string())
              << "\n"
              << "version=" << id.versionText << "\n"
              << "firmware=" << id.firmwareVersion << "\n"
              << "title=" << link::typeTitle(id.typeCode, id.caps) << "\n";
    return kExitOk;
}

int runRead(CliContext& c, const std::vector<std::string>& words) {
    const auto args = withoutEndOfOptions(words);
    if (args.size() != 2) return kExitUsage;
    const auto reg = parseRegister(args[0]);
    // The parser caps the count at kMaxReadCount; zero passes it and is refused by the separate
    // test below.
    const auto count = platform::parseDecimalDigits(args[1], link::kMaxReadCount);
    if (!reg || !count || *count < 1) {
        std::cerr << "zrctl: read takes a register of 1 to 4 hexadecimal digits and a decimal "
                     "count of 1.."
                  << link::kMaxReadCount << "\n";
        return kExitUsage;
    }
    if (!c.openPort()) return kExitFailure;
    const auto ex = c.link.readExact(*reg, static_cast<std::uint16_t>(*count),
                                     link::readTimeout(c.speedIndex()));
    if (!ex.ok()) {
        logExchangeFailure(c, "Чтение", "Read", ex);
        return kExitFailure;
    }
    std::cout << toHex(ex.data) << "\n";
    return kExitOk;
}

int runWrite(CliContext& c, const std::vector<std::string>& words) {
    const auto args = withoutEndOfOptions(words);
    if (args.size() != 2) return kExitUsage;
    const auto reg = parseRegister(args[0]);
    const auto data = parseHexBytes(args[1]);
    // A register is two bytes, so "010203" with its three bytes is refused. The upper limit is 123
    // registers, or 246 bytes, the most that one Modbus function 16 request may carry.
    if (!reg || !data || data->size() % 2 || data->size() > 2u * 123u) {
        std::cerr << "zrctl: write takes a register of 1 to 4 hexadecimal digits and 1 to 123 "
                     "whole registers"
                     " of hexadecimal bytes\n";
        return kExitUsage;
    }
    if (!c.openPort()) return kExitFailure;
    const auto ex = c.link.writeRegisters(*reg, *data, link::writeTimeout(c.speedIndex()));
    if (!ex.ok()) {
        logExchangeFailure(c, "Запись", "Write", ex);
        return kExitFailure;
    }
    // Success prints nothing; the exit code alone tells that the write was accepted.
    return kExitOk;
}

}  // namespace zr::cli
