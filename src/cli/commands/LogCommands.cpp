/*
 * Downloads or erases the event log of a fuelling controller. runLog strips the subcommand word
 * and hands the rest on; both subcommands check their words first, then identify the device and
 * refuse one of another family before the log is touched. For a read, logInput gathers the
 * settings that decide how records are laid out, a single download follows, and its result feeds
 * the CSV file and the printed counts alike. A mistyped command ends with kExitUsage, a device or
 * file failure with kExitFailure.
 */
#include "cli/commands/LogCommands.h"

#include <filesystem>
#include <iostream>
#include <optional>

#include "cli/DeviceAccess.h"
#include "cli/JsonOutput.h"
#include "cli/TerminalProgress.h"
#include "core/app/Language.h"
#include "core/cards/SurnameMode.h"
#include "core/config/ConfigReader.h"
#include "core/platform/AtomicFile.h"
#include "core/platform/Clock.h"
#include "core/platform/Paths.h"
#include "core/eventlog/EventLogCsv.h"
#include "core/eventlog/EventLogDownload.h"
#include "core/eventlog/EventLogErase.h"

namespace zr::cli {

using app::tr2;
using namespace eventlog;

namespace {

// The family can be judged only after identification, because it follows from the type code the
// device reported. On nullopt the caller just returns its failure code.
std::optional<IdentifiedDevice> fuelController(CliContext& c) {
    auto device = identifyDevice(c);
    if (!device) return std::nullopt;
    if (link::familyOf(device->identity.typeCode) != link::Family::FuelController) {
        c.log.error(tr2("Журнал событий есть только у контроллеров заправки",
                        "Only fuelling controllers keep an event log"));
        return std::nullopt;
    }
    return device;
}

// What the window would know of the device once it is connected: the surname mode the
// device keeps and its "old format" setting. Nullopt, said why, when the record size
// depends on a surname mode the device did not tell.
std::optional<ReadLogInput> logInput(CliContext& c, const IdentifiedDevice& device) {
    ReadLogInput in;
    in.typeCode = device.identity.typeCode;
    in.firmwareVersion = device.identity.firmwareVersion;
    in.versionRead = device.versionRead;
    in.speedIndex = c.speedIndex();
    // A device whose version was not read, or that has no surname feature, is not asked, and
    // in.surnameMode keeps its default.
    if (device.versionRead && device.features.surnames) {
        const auto mode = cards::readSurnameMode(c.link, platform::Clock::system());
        // A failed read of the mode stops the command only when the records do not carry their
        // version for this type and firmware. Otherwise the mode falls back to false and the read
        // goes on.
        if (!mode && !recordsCarryVersion(in.typeCode, in.firmwareVersion)) {
            c.log.error(tr2("Режим фамилий прибора не прочитан, размер записей журнала "
                            "неизвестен: журнал не считан",
                            "The device's surname mode was not read, so the size of its log "
                            "records is not known: the log was not read"));
            return std::nullopt;
        }
        in.surnameMode = mode.value_or(false);
    }
    // The whole configuration read serves one checkbox here. Without a fuel page oldFormatChecked
    // keeps its default, and the log is still read.
    const auto config =
        config::readConfiguration(c.link, c.log, {in.typeCode, in.speedIndex, false, false});
    if (config.fuelPage) in.oldFormatChecked = config.fuelPage->cards.cbOldVRFC;
    return in;
}

// A file as the user finds it.
std::string fullPath(const std::string& file) {
    // The error_code form keeps absolute() from throwing; on an error the name is shown as it was
    // typed. Normalising works on the text alone: "logs/../a.csv" under /home/u becomes
    // /home/u/a.csv.
    std::error_code ec;
    const auto full = std::filesystem::absolute(platform::pathFromUtf8(file), ec);
    return ec ? file : platform::utf8Of(full.lexically_normal());
}

bool writable(CliContext& c, const std::string& path) {
    std::string error;
    if (platform::canWriteFile(platform::pathFromUtf8(path), &error)) return true;
    c.log.error(tr2("Не удалось создать файл ", "Cannot create file ") + fullPath(path) + ": " + error);
    return false;
}

int logRead(CliContext& c, const std::vector<std::string>& words) {
    const auto [args, operands] = splitAtEndOfOptions(words);
    if (!operands.empty()) return kExitUsage;
    std::string out;
    std::string csv;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // Each option is accepted once and needs a word after it. In "--out a --out b" the second
        // --out finds out already filled and falls through to the usage error, as does an --out at
        // the very end.
        if (args[i] == "--out" && i + 1 < args.size() && out.empty())
            out = args[++i];
        else if (args[i] == "--csv" && i + 1 < args.size() && csv.empty())
            csv = args[++i];
        else
            return kExitUsage;
    }
    if (out.empty() && csv.empty()) return kExitUsage;
    // Known before minutes of reading.
    if (!csv.empty() && !writable(c, csv)) return kExitFailure;
    const auto device = fuelController(c);
    if (!device) return kExitFailure;
    const auto in = logInput(c, *device);
    if (!in) return kExitFailure;

    TerminalProgress progress;
    EventLogRead read;
    if (!out.empty()) {
        SaveLogResult saved = saveEventLog(c.link, c.log, progress, *in, platform::pathFromUtf8(out));
        // With these two outcomes there is nothing to carry on with. After any other one the
        // records are moved out of the result, so a CSV asked for as well comes from the same
        // download and the device is not read twice.
        if (saved.outcome == SaveLogOutcome::NotWritten || saved.outcome == SaveLogOutcome::NotRead)
            return kExitFailure;
        read = std::move(saved.read);
    } else {
        read = downloadEventLog(c.link, c.log, progress, *in);
        // A zero record size ends the command before a CSV is written. A read that broke off later
        // passes this test, so its records are still saved and counted.
        if (read.recordBytes == 0) return kExitFailure;
    }
    if (!csv.empty()) {
        std::string error;
        if (!platform::writeFileAtomically(platform::pathFromUtf8(csv),
                                           writeEventLogCsv(read.entries, read.format), &error)) {
            c.log.error(tr2("Не удалось записать файл ", "Cannot write file ") + fullPath(csv) +
                        ": " + error);
            return kExitFailure;
        }
        // The summary names the CSV file and is logged only once that file has been written.
        const SaveLogSummary summary = saveLogSummary(read, fullPath(csv));
        c.log.write(summary.text, summary.error ? app::kLogError : app::kLogInfo);
    }
    if (c.options.json) {
        // JSON lists the bad-checksum entries themselves, while the plain text below gives just
        // their number. A file that was not asked for is null.
        printJson(std::cout, {{"records", read.entries.size()},
                              {"unread", read.unreadSlots},
                              {"bad_checksum", read.badChecksumEntries},
                              {"complete", read.complete},
                              {"file", out.empty() ? Json(nullptr) : Json(fullPath(out))},
                              {"csv", csv.empty() ? Json(nullptr) : Json(fullPath(csv))}});
        return read.complete ? kExitOk : kExitFailure;
    }
    std::cout << "records=" << read.entries.size() << "\nunread=" << read.unreadSlots
              << "\nbad_checksum=" << read.badChecksumEntries.size() << "\n";
    // An incomplete read still prints its counts and keeps its files; the exit code alone tells a
    // script that records are missing.
    return read.complete ? kExitOk : kExitFailure;
}

// The words are taken by value because takePasswordOptions works on the list itself: whatever it
// leaves, apart from the end-of-options mark, is a usage error.
int logErase(CliContext& c, std::vector<std::string> args) {
    PasswordOptions options;
    std::string error;
    if (!takePasswordOptions(args, options, error) || !withoutEndOfOptions(args).empty())
        return kExitUsage;
    const auto device = fuelController(c);
    if (!device) return kExitFailure;
    const auto r =
        eraseEventLog(c.link, platform::Clock::system(), c.log, passwordContext(*device, options));
    return r.erased ? kExitOk : kExitFailure;
}

}  // namespace

int runLog(CliContext& c, const std::vector<std::string>& args) {
    if (args.empty()) return kExitUsage;
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (args[0] == "read") return logRead(c, rest);
    if (args[0] == "erase") return logErase(c, rest);
    return kExitUsage;
}

}  // namespace zr::cli
