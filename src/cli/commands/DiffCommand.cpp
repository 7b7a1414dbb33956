/*
 * Compares two sides, where each is a device on a port, a backup folder or a script file, and
 * reports how they differ. readSide recognises the kind and brings it into the common form Side,
 * going through readDevice for devices, so that compareContents needs to know nothing about where
 * the contents came from. The open ports belong to runDiff and last for both sides. The sides are
 * read one after the other, and the first that fails ends the run with the trouble code.
 */
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>

#include "cli/JsonOutput.h"
#include "cli/TerminalProgress.h"
#include "cli/commands/FleetCommands.h"
#include "core/app/Language.h"
#include "core/config/TextFields.h"
#include "core/fleet/Backup.h"
#include "core/fleet/ContentDifferences.h"
#include "core/fleet/DeviceReading.h"
#include "core/fleet/ScriptContents.h"
#include "core/fleet/FleetArguments.h"
#include "core/link/PortMessages.h"
#include "core/platform/AtomicFile.h"
#include "core/platform/Paths.h"
#include "core/platform/SerialPort.h"
#include "core/scripts/ScriptFile.h"

namespace zr::cli {

using app::tr2;
namespace fs = std::filesystem;

namespace {

// diff's own exit codes, as diff(1) has them.
constexpr int kDiffEqual = 0;
constexpr int kDiffDifferent = 1;
// Covers a side that could not be read, so a script calling diff can tell a failed comparison from
// a real difference.
constexpr int kDiffTrouble = 2;

struct Side {
    std::string kind;  // "device", "backup", "script"
    std::string path;  // the port, the folder or the file
    // Has a meaning only when kind is "device"; sideJson writes null for the others.
    std::uint8_t address = 0;
    // Set for devices and backups. A script names no device, so it stays empty there, and also
    // until a device has been identified.
    std::optional<fleet::IdentifiedDevice> device;
    fleet::DeviceContents contents;
};

// The ports the sides read devices on, each opened once.
using Ports = std::map<std::string, std::unique_ptr<platform::SerialPort>>;

// Also used for the error message when identification fails. The device is still empty then, and
// the text stops after the port and address.
std::string describe(const Side& s) {
    std::string text = s.kind == "device"   ? tr2("прибор ", "device ") + s.path + " " +
                                                  config::addressText(s.address)
                       : s.kind == "backup" ? tr2("копия ", "backup ") + s.path
                                            : tr2("скрипт ", "script ") + s.path;
    if (s.device) {
        const auto& id = s.device->identity;
        text += ": " + link::typeTitle(id.typeCode, id.caps) + " " + link::serialText(id.serial) +
                " " + id.versionText;
    }
    return text;
}

bool readDevice(CliContext& c, Ports& ports, Side& side) {
    // The map makes an empty entry for a port it has not seen, so a null pointer means "not opened
    // yet". When both sides name the same port with different addresses, the second finds it open
    // and skips open(), which would otherwise be tried twice on one port.
    auto& port = ports[side.path];
    if (!port) {
        port = std::make_unique<platform::SerialPort>();
        const platform::OpenError e = port->open(side.path, c.options.line);
        if (e != platform::OpenError::None) {
            c.log.error(link::portOpenErrorText(e, side.path));
            return false;
        }
    }
    // Each side gets its own link over the shared port, because the address is set on the link and
    // differs between sides.
    link::ModbusLink link(*port);
    link.setAddress(side.address);
    auto& clock = platform::Clock::system();
    side.device = fleet::identifyDevice(link, clock, c.log, c.speedIndex());
    if (!side.device) {
        c.log.error(tr2("Прибор не опознан: ", "No device identified: ") + describe(side));
        return false;
    }
    TerminalProgress progress;
    const auto read =
        fleet::readContents(link, clock, c.log, progress, *side.device, {c.speedIndex(), true});
    // Stored even when the read was incomplete. The result of ok() decides whether the caller may
    // use it, and readSide drops the side on false.
    side.contents = read.contents;
    return read.ok();
}

std::optional<Side> readSide(CliContext& c, Ports& ports, const std::string& text) {
    Side side;
    // The prefix is tested before the file system, so a word that starts with it is taken as a
    // device and never tried as a path. A file with such a name can be given with its folder in
    // front, as in ./NAME.
    if (text.starts_with(fleet::kDevicePrefix)) {
        const auto device = fleet::parseDeviceAt(text);
        if (!device) {
            std::cerr << "zrctl: " << text
                      << ": a device is dev:PORT@ADDR, the address two hexadecimal digits\n";
            return std::nullopt;
        }
        side.kind = "device";
        side.path = device->port;
        side.address = device->address;
        if (!readDevice(c, ports, side)) return std::nullopt;
        return side;
    }
    side.path = text;
    const fs::path path = platform::pathFromUtf8(text);
    std::error_code ec;
    std::string error;
    // With the error code argument a missing path does not throw. It counts as no directory, falls
    // through to the script branch, and is reported there as a file that cannot be opened.
    if (fs::is_directory(path, ec)) {
        side.kind = "backup";
        auto backup = fleet::loadBackup(path, error);
        if (backup)
            if (auto unfinished = fleet::unfinishedBackup(*backup)) {
                error = *unfinished;
                // Dropping the backup sends an unfinished one down the same error path as one that
                // failed to load.
                backup.reset();
            }
        if (!backup) {
            c.log.error(error);
            return std::nullopt;
        }
        side.device = fleet::IdentifiedDevice{backup->manifest.device, {}, true, true};
        side.contents = backup->contents;
        return side;
    }
    side.kind = "script";
    std::string bytes;
    if (!platform::readWholeFile(path, bytes)) {
        c.log.error(tr2("Не удалось открыть файл ", "Cannot open file ") + text);
        return std::nullopt;
    }
    const scripts::ParsedScript script = scripts::parseScript(bytes);
    // Every problem is logged with its line number before the script is given up, so the user sees
    // them all in one run.
    for (const auto& problem : script.problems)
        c.log.error(text + ":" + std::to_string(problem.line) + ": " + problem.message);
    if (!script.ok()) return std::nullopt;
    // A script that parses can still fail here, with its own message in error.
    const auto contents = fleet::contentsOfScript(script, error);
    if (!contents) {
        c.log.error(text + ": " + error);
        return std::nullopt;
    }
    side.contents = *contents;
    return side;
}

// Writes all four keys for each kind, with null where one does not apply, so a reader of the JSON
// can rely on their presence.
Json sideJson(const Side& s) {
    Json j = {{"kind", s.kind},
              {"path", s.path},
              {"device", s.device ? identityJson(*s.device) : Json(nullptr)}};
    j["address"] = s.kind == "device" ? Json(config::addressText(s.address)) : Json(nullptr);
    return j;
}

}  // namespace

int runDiff(CliContext& c, const std::vector<std::string>& words) {
    const auto args = withoutEndOfOptions(words);
    if (args.size() != 2) return kExitUsage;
    for (const auto& a : args)
        if (a.starts_with("--")) return kExitUsage;
    Ports ports;
    // The first side is read completely before the second is looked at, so a mistake in the second
    // word shows up only after a device on the first has been read.
    const auto a = readSide(c, ports, args[0]);
    if (!a) return kDiffTrouble;
    const auto b = readSide(c, ports, args[1]);
    if (!b) return kDiffTrouble;
    const fleet::ContentDifferences d = fleet::compareContents(a->contents, b->contents);
    for (const fleet::Part part : d.notCompared)
        c.log.info(tr2("Не сравнивается (есть только с одной стороны): ",
                       "Not compared (only one side holds it): ") +
                   fleet::partText(part));
    if (c.options.json) {
        printJson(std::cout, {{"a", sideJson(*a)},
                              {"b", sideJson(*b)},
                              {"equal", d.equal()},
                              {"differences", differencesJson(d)}});
    } else {
        std::cout << "--- " << describe(*a) << "\n+++ " << describe(*b) << "\n";
        for (const std::string& line : fleet::differenceLines(d)) std::cout << line << "\n";
        std::cout << "differences=" << d.count() << "\n";
    }
    // The exit code follows the comparison alone and is the same for the JSON and the text output.
    return d.equal() ? kDiffEqual : kDiffDifferent;
}

}  // namespace zr::cli
