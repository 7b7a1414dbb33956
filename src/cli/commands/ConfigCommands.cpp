/*
 * Reads and writes a device's configuration block and sets its clock. A write always starts from
 * the block read from the device: a raw block may replace it, single field assignments are laid
 * over that, and the result goes to the saving function together with the block as it was read.
 * Arguments are checked before the device is opened as far as that is possible without knowing its
 * layout; the rest is checked once the block has been read, still before anything is written.
 */
#include "cli/commands/ConfigCommands.h"

#include <iostream>

#include "cli/DeviceAccess.h"
#include "cli/JsonOutput.h"
#include "core/config/ConfigFields.h"
#include "core/config/ConfigReader.h"
#include "core/config/ConfigRegisters.h"
#include "core/config/ConfigWriter.h"
#include "core/config/DeviceClock.h"
#include "core/platform/Clock.h"

namespace zr::cli {

namespace {

// What a write asks for. `raw` is the optional new base and `assignments` hold the name=value
// texts in the order given, to be applied on top of it.
struct WriteRequest {
    std::optional<std::vector<std::uint8_t>> raw;
    std::vector<std::string> assignments;
    bool setClock = false;
    PasswordOptions password;
};

std::optional<WriteRequest> parseWrite(std::vector<std::string> words) {
    WriteRequest w;
    std::string error;
    if (!takePasswordOptions(words, w.password, error)) {
        std::cerr << "zrctl: " << error << "\n";
        return std::nullopt;
    }
    const auto [args, operands] = splitAtEndOfOptions(words);
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--raw" && i + 1 < args.size()) {
            // The value is consumed together with its option, so it is never examined as an
            // assignment.
            w.raw = parseHexBytes(args[++i]);
            if (!w.raw) {
                std::cerr << "zrctl: --raw takes the block as hexadecimal bytes\n";
                return std::nullopt;
            }
        } else if (args[i] == "--set-clock") {
            w.setClock = true;
        } else if (args[i].find('=') != std::string::npos) {
            w.assignments.push_back(args[i]);
        } else {
            std::cerr << "zrctl: unexpected argument " << args[i] << "\n";
            return std::nullopt;
        }
    }
    // After "--" only assignments follow.
    for (const auto& operand : operands) {
        if (operand.find('=') == std::string::npos) {
            std::cerr << "zrctl: unexpected argument " << operand << "\n";
            return std::nullopt;
        }
        w.assignments.push_back(operand);
    }
    // What no device could take is refused before the device is opened and read.
    if (w.raw && w.raw->size() != config::kReaderBlockBytes &&
        w.raw->size() != config::kFuelBlockBytes) {
        std::cerr << "zrctl: --raw takes " << config::kReaderBlockBytes
                  << " bytes (card readers) or " << config::kFuelBlockBytes
                  << " bytes (fuelling controllers), not " << w.raw->size() << "\n";
        return std::nullopt;
    }
    for (const auto& assignment : w.assignments) {
        // A check without a block; setting the field later can still refuse it for the layout the
        // device really has.
        if (!config::checkConfigField(assignment, error)) {
            std::cerr << "zrctl: " << error << "\n";
            return std::nullopt;
        }
    }
    return w;
}

// Returns a result only when the read is ok(). Callers dereference `image` without a check of
// their own and rely on this.
std::optional<config::ReadConfigResult> readBlock(CliContext& c,
                                                  const link::DeviceIdentity& device) {
    auto read =
        config::readConfiguration(c.link, c.log, {device.typeCode, c.speedIndex(), true, false});
    if (!read.ok()) return std::nullopt;
    return read;
}

int runRead(CliContext& c) {
    const auto device = identifyDevice(c);
    if (!device) return kExitFailure;
    const auto read = readBlock(c, device->identity);
    if (!read) return kExitFailure;
    if (c.options.json) {
        printJson(std::cout, configJson(*read->image));
        return kExitOk;
    }
    // Prints name=value lines, the same form a write takes as assignments, and then the whole
    // block as hexadecimal.
    for (const auto& line : config::configFieldLines(*read->image))
        std::cout << line.name << "=" << line.value << "\n";
    std::cout << "raw=" << toHex(read->raw) << "\n";
    return kExitOk;
}

int runWrite(CliContext& c, const std::vector<std::string>& args) {
    const auto request = parseWrite(args);
    if (!request) return kExitUsage;
    const auto device = identifyDevice(c);
    if (!device) return kExitFailure;
    const link::DeviceIdentity& id = device->identity;
    const auto read = readBlock(c, id);
    if (!read) return kExitFailure;

    // A copy, because the image as read is still needed for the save below.
    config::DeviceConfig block = *read->image;
    if (request->raw) {
        // Decoded in the layout of the connected device. The earlier size check let both known
        // sizes pass, so a fuelling controller's block meant for a card reader is caught here.
        const auto decoded = config::decodeConfig(config::layoutOf(block), *request->raw);
        if (!decoded) {
            std::cerr << "zrctl: --raw takes " << read->raw.size() << " bytes for this device\n";
            return kExitUsage;
        }
        block = *decoded;
    }
    // Applied after the raw block, so an assignment wins over the same field in --raw. A refused
    // one ends the command with the device unchanged, as only the local copy was edited.
    for (const auto& assignment : request->assignments) {
        std::string error;
        if (!config::setConfigField(block, assignment, error)) {
            std::cerr << "zrctl: " << error << "\n";
            return kExitUsage;
        }
    }

    config::SaveConfigInput in;
    in.deviceConnected = true;
    in.typeCode = id.typeCode;
    in.pcSpeedIndex = c.speedIndex();
    in.deviceAddress = c.options.address;
    in.block = block;
    // The save gets both states: `block` is what is wanted, `image` what the device held when
    // read.
    in.image = read->image;
    in.password = passwordContext(*device, request->password);
    in.setClockAfter = request->setClock;
    const auto saved = config::saveConfiguration(c.link, platform::Clock::system(), c.log, in);
    // An absent clock result counts as success, so a write without a clock step depends on
    // `written` alone. A clock result of false makes the command fail even though the block was
    // written.
    const bool ok = saved.written && saved.clockSet.value_or(true);
    return ok ? kExitOk : kExitFailure;
}

}  // namespace

int runConfig(CliContext& c, const std::vector<std::string>& args) {
    if (args.empty()) return kExitUsage;
    // Reading takes no further words; the end of options mark is dropped before counting, so it
    // does no harm.
    if (args[0] == "read") return withoutEndOfOptions(args).size() == 1 ? runRead(c) : kExitUsage;
    if (args[0] == "write") return runWrite(c, {args.begin() + 1, args.end()});
    return kExitUsage;
}

int runClock(CliContext& c, const std::vector<std::string>& words) {
    const auto args = withoutEndOfOptions(words);
    if (args.size() != 1 || args[0] != "set") return kExitUsage;
    // Identification has to succeed before the clock is set; a device that is not identified ends
    // the command here.
    if (!identifyDevice(c)) return kExitFailure;
    const bool set =
        config::setDeviceClock(c.link, platform::Clock::system(), c.log, {true, c.speedIndex()});
    return set ? kExitOk : kExitFailure;
}

}  // namespace zr::cli
