/*
 * Backs up devices to folders and writes backups or profiles to them, for one device or many in a
 * run. Each command first strips the shared options with takeCommon, then parses its own words and
 * checks its folder or file, so that bad input ends the command before a device is contacted. It
 * then builds a DeviceTask that works on one device and fills in a DeviceRun, and finish runs it
 * over the plan, prints the results and derives the exit code. The tasks capture the command's
 * locals by reference and share them between devices, possibly on several ports at once, so they
 * must only read them.
 */
#include "cli/commands/FleetCommands.h"

#include <filesystem>
#include <iostream>

#include "cli/DeviceAccess.h"
#include "cli/FleetRun.h"
#include "cli/JsonOutput.h"
#include "core/app/Language.h"
#include "core/config/TextFields.h"
#include "core/fleet/Backup.h"
#include "core/fleet/Profile.h"
#include "core/fleet/Provisioning.h"
#include "core/platform/AtomicFile.h"
#include "core/platform/Paths.h"
#include "core/protection/ProtectionData.h"
#include "zr/Version.h"

namespace zr::cli {

using app::tr2;
namespace fs = std::filesystem;

namespace {

// Builds the list for people to read, in the program's language; partNames below is its
// counterpart for JSON. No parts give an empty string.
std::string joinParts(const std::vector<fleet::Part>& parts) {
    std::string text;
    for (const fleet::Part part : parts) {
        if (!text.empty()) text += ", ";
        text += fleet::partText(part);
    }
    return text;
}

// Starts as an array, so that no parts come out as an empty array and not as null.
Json partNames(const std::vector<fleet::Part>& parts) {
    Json names = Json::array();
    for (const fleet::Part part : parts) names.push_back(fleet::partName(part));
    return names;
}

// The options every fleet command takes; the rest is left for the command.
struct Common {
    FleetPlan plan;
    PasswordOptions password;
    std::vector<std::string> args;
};

// Takes its own copy of the words because both option parsers remove what they recognise, leaving
// the command's own options. On a bad option it prints the reason to standard error, and the
// callers turn nullopt into a usage exit code.
std::optional<Common> takeCommon(CliContext& c, std::vector<std::string> args) {
    Common common;
    std::string error;
    if (!takePasswordOptions(args, common.password, error) ||
        !takeFleetOptions(c, args, common.plan, error)) {
        std::cerr << "zrctl: " << error << "\n";
        return std::nullopt;
    }
    common.args = withoutEndOfOptions(args);
    return common;
}

// The password given once for every device: the field of the Protection page.
protection::PasswordContext givenPassword(const PasswordOptions& o) {
    protection::PasswordContext context;
    // "-" asks passwordFrom for standard input; nullopt means the option was not given.
    context.passwordField =
        passwordFrom(o.fromStdin ? std::optional<std::string>("-") : std::nullopt);
    // Only text of exactly the password length is also taken as the current password; other text
    // stays in the field alone.
    if (context.passwordField.size() == protection::kPasswordLength)
        context.currentPassword = context.passwordField;
    context.passwordFolder = o.folder;
    return context;
}

// Prints each device's JSON line as it ends, then the summary (table or JSON line).
int finish(CliContext& c, const FleetPlan& plan, const DeviceTask& task) {
    // In JSON mode the callback returns before the text lines are printed, so standard output
    // holds nothing but JSON. The callback gets each run as it ends, while the summary and the
    // exit code need the full list that runFleet returns.
    const bool json = c.options.json;
    const auto runs = runFleet(c, plan, task, [json, &plan](const DeviceRun& run) {
        if (json) {
            printJson(std::cout, deviceRunJson(run));
            return;
        }
        // The port and address go before each line only when the plan covers several devices,
        // where lines would otherwise not show whose they are.
        const std::string prefix =
            plan.several ? run.port + " " + config::addressText(run.address) + ": " : "";
        for (const std::string& line : run.lines) std::cout << prefix << line << "\n";
    });
    if (json)
        printJson(std::cout, summaryJson(runs));
    else
        printSummaryTable(std::cout, runs);
    return fleetExitCode(runs);
}

// ---- backup ----

int backup(CliContext& c, const Common& common) {
    std::string out = ".";
    bool withPasswords = false;
    bool eventLog = true;
    const auto& args = common.args;
    // "--out" as the last word has no value, fails the first test and falls through to the usage
    // error. When it is repeated, the last folder wins.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--out" && i + 1 < args.size())
            out = args[++i];
        else if (args[i] == "--with-passwords")
            withPasswords = true;
        else if (args[i] == "--no-log")
            eventLog = false;
        else
            return kExitUsage;
    }
    std::error_code ec;
    const fs::path root = platform::pathFromUtf8(out);
    // The return value is no use as a check, as it is also false for a folder that already exists.
    // The error code and the is_directory test decide instead.
    fs::create_directories(root, ec);
    if (ec || !fs::is_directory(root, ec)) {
        c.log.error(tr2("Не удалось создать папку ", "Cannot make folder ") + out);
        return kExitFailure;
    }
    // Read once, before the run: standard input can be consumed only once, and every device gets
    // the same password.
    const protection::PasswordContext password = givenPassword(common.password);
    const DeviceTask task = [&](LineSession& line, DeviceRun& run) {
        // Built afresh for each device, since the speed, port, address and frame format belong to
        // the line being served and can differ between devices.
        fleet::BackupInput in;
        in.root = root;
        in.speedIndex = line.speedIndex;
        in.port = line.port;
        in.address = run.address;
        in.baud = line.line.baud;
        in.frameFormat = platform::frameFormatName(line.line.format);
        in.program = std::string("zrctl ") + kVersionText;
        in.eventLog = eventLog;
        in.withPasswords = withPasswords;
        in.password = password;
        const fleet::BackupResult r =
            fleet::backUpDevice(line.link, line.clock, line.log, line.progress, *run.device, in);
        const std::string folder = platform::utf8Of(r.folder);
        run.ok = r.complete;
        // Three cases: complete, incomplete when a folder was made but parts are lacking, and
        // failed when there is no folder at all. The outcome is a fixed English word, while the
        // result below carries the same case in the user's language.
        run.outcome = r.complete ? "complete" : r.folder.empty() ? "failed" : "incomplete";
        run.result = r.complete ? tr2("сохранён", "saved")
                     : r.folder.empty() ? tr2("ошибка", "failed")
                                        : tr2("не полностью", "incomplete");
        // Without a folder the error text takes its place; parts that could not be saved are then
        // added in brackets.
        run.details = r.folder.empty() ? r.error : folder;
        if (!r.missing.empty()) run.details += std::string(" (") + tr2("нет: ", "missing: ") + joinParts(r.missing) + ")";
        Json files = Json::array();
        for (const auto& f : r.files) files.push_back(f.name);
        // The folder is null, not an empty string, when none was made, so a reader of the JSON can
        // test for it directly.
        run.json = {{"folder", r.folder.empty() ? Json(nullptr) : Json(folder)},
                    {"files", files},
                    {"missing", partNames(r.missing)},
                    {"message", r.error}};
        if (r.complete)
            line.log.success(tr2("Копия сохранена в ", "Backup saved in ") + folder);
        else if (!r.folder.empty())
            line.log.error(tr2("Копия не полная: ", "The backup is incomplete: ") + folder);
    };
    return finish(c, common.plan, task);
}

// ---- restore and provision ----

void describeWrite(const fleet::WriteReport& r, DeviceRun& run, LineSession& line) {
    // Turns the report of writeAndVerify into the run's fields, for restore and provision alike.
    // The outcome name is for programs and the outcome text for people.
    run.outcome = fleet::outcomeName(r.outcome);
    run.result = fleet::outcomeText(r.outcome);
    run.skipped = r.outcome == fleet::WriteOutcome::Skipped;
    // Unchanged counts as success, so repeating a command on a device that already matches is not
    // an error. A dry run counts too, even when it finds changes to make. Skipped is neither ok
    // nor a failure here, but has its own flag.
    run.ok = r.outcome == fleet::WriteOutcome::Verified ||
             r.outcome == fleet::WriteOutcome::Unchanged ||
             r.outcome == fleet::WriteOutcome::DryRun;
    // The details depend on the outcome: the parts written, the number of differences left after
    // the write, or the number of changes planned. Other outcomes show the report's message.
    switch (r.outcome) {
        case fleet::WriteOutcome::Verified:
            run.details = joinParts(r.written);
            break;
        case fleet::WriteOutcome::Differs:
            run.details = std::to_string(r.remaining.count()) + tr2(" отличий", " differences");
            break;
        case fleet::WriteOutcome::DryRun:
            // Replaces the general dry-run text set above when the device already matches the
            // source.
            if (r.planned.equal()) run.result = tr2("нечего менять", "nothing to change");
            run.details = std::to_string(r.planned.count()) + tr2(" изменений", " changes");
            break;
        default:
            run.details = r.message;
    }
    // Assigns the whole object, so keys a task wants to add, such as restore's "backup", must be
    // set after this call.
    run.json = {{"written", partNames(r.written)},
                {"planned", differencesJson(r.planned)},
                {"remaining", differencesJson(r.remaining)},
                {"message", r.message}};
    // Only a dry run lists the single differences as text; finish prints these lines. Other
    // outcomes have them in the JSON alone.
    if (r.outcome == fleet::WriteOutcome::DryRun) {
        run.lines = fleet::differenceLines(r.planned);
    } else if (r.outcome == fleet::WriteOutcome::Verified) {
        line.log.success(tr2("Записано и проверено", "Written and verified"));
    } else if (r.outcome == fleet::WriteOutcome::Failed) {
        line.log.error(r.message);
    }
}

// The words that restore and provision take beyond the shared options.
struct WriteOptions {
    std::string target;  // the folder or the file
    // Handed on to writeAndVerify, which then reports the planned changes under the DryRun
    // outcome.
    bool dryRun = false;
};

// Accepts one path and --dry-run in either order. A second path fails the empty-target test and,
// like an unknown option, ends in nullopt, which the callers report as wrong usage.
std::optional<WriteOptions> writeOptions(const std::vector<std::string>& args) {
    WriteOptions w;
    for (const auto& a : args) {
        if (a == "--dry-run")
            w.dryRun = true;
        else if (w.target.empty() && !a.starts_with("--"))
            w.target = a;
        else
            return std::nullopt;
    }
    if (w.target.empty()) return std::nullopt;
    return w;
}

// Each device is written from its own backup, so the backup is loaded inside the task, after the
// device is known. Only the folder itself is checked beforehand.
int restore(CliContext& c, const Common& common) {
    const auto w = writeOptions(common.args);
    if (!w) return kExitUsage;
    const fs::path dir = platform::pathFromUtf8(w->target);
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        c.log.error(tr2("Нет папки ", "No folder ") + w->target);
        return kExitFailure;
    }
    // One backup for the device, or a folder of backups, one per device.
    const bool single = fleet::isBackupFolder(dir);
    // Without this check a wrong folder would show up only as every device being skipped, after
    // all of them had been contacted.
    if (!single && fleet::backupFoldersIn(dir).empty()) {
        c.log.error(tr2("В папке нет резервных копий: ", "No backups in folder ") + w->target);
        return kExitFailure;
    }
    const protection::PasswordContext password = givenPassword(common.password);
    const DeviceTask task = [&](LineSession& line, DeviceRun& run) {
        // A single backup is used for whatever device is served. In a folder of backups the name
        // is built from the identified device, so each one finds its own.
        const fs::path folder =
            single ? dir : dir / platform::pathFromUtf8(fleet::backupFolderName(run.device->identity));
        // A device without a backup in the folder is skipped rather than failed, and the run goes
        // on to the others.
        if (!single && !fleet::isBackupFolder(folder)) {
            run.skipped = true;
            run.outcome = "skipped";
            run.result = fleet::outcomeText(fleet::WriteOutcome::Skipped);
            run.details = tr2("нет копии этого прибора", "no backup of this device");
            line.log.info(run.details);
            return;
        }
        std::string error;
        const auto backup = fleet::loadBackup(folder, error);
        // Two reasons to stop before writing: the backup did not load, with error already filled
        // in, or it loaded but must not be restored, with the reason given by restoreBlocker.
        if (!backup || fleet::restoreBlocker(*backup)) {
            if (backup) error = *fleet::restoreBlocker(*backup);
            line.log.error(error);
            run.outcome = "failed";
            run.result = fleet::outcomeText(fleet::WriteOutcome::Failed);
            run.details = error;
            return;
        }
        const auto report =
            fleet::writeAndVerify(line.link, line.clock, line.log, line.progress, *run.device,
                                  fleet::sourceOfBackup(*backup),
                                  {line.speedIndex, w->dryRun, password});
        describeWrite(report, run, line);
        // Records which folder the device was written from, since that can differ per device. It
        // has to follow describeWrite, which replaces run.json.
        run.json["backup"] = platform::utf8Of(folder);
    };
    return finish(c, common.plan, task);
}

// Loads one source before the run and writes it to every device, unlike restore, which picks a
// backup per device. A source that cannot be used therefore ends the command with no device
// contacted.
int provision(CliContext& c, const Common& common) {
    const auto w = writeOptions(common.args);
    if (!w) return kExitUsage;
    const fs::path target = platform::pathFromUtf8(w->target);
    std::string error;
    std::optional<fleet::WriteSource> source;
    if (fleet::isBackupFolder(target)) {
        const auto backup = fleet::loadBackup(target, error);
        // The blocker's reason goes into error, and the next line makes a source only while error
        // is empty, so a blocked backup leaves the source unset.
        if (backup && fleet::restoreBlocker(*backup)) error = *fleet::restoreBlocker(*backup);
        if (backup && error.empty()) source = fleet::sourceOfBackup(*backup);
    } else {
        std::string text;
        if (!platform::readWholeFile(target, text)) {
            error = tr2("Не удалось открыть файл ", "Cannot open file ") + w->target;
        } else if (const auto profile = fleet::readProfile(text, error)) {
            // The profile's own folder is passed along, so the source does not depend on the
            // current folder for it.
            source = fleet::sourceOfProfile(*profile, target.parent_path(), error);
        }
    }
    // One test for every failure above; each of those paths leaves the source empty and its reason
    // in error.
    if (!source) {
        c.log.error(error);
        return kExitFailure;
    }
    const protection::PasswordContext password = givenPassword(common.password);
    const DeviceTask task = [&](LineSession& line, DeviceRun& run) {
        const auto report =
            fleet::writeAndVerify(line.link, line.clock, line.log, line.progress, *run.device,
                                  *source, {line.speedIndex, w->dryRun, password});
        describeWrite(report, run, line);
    };
    return finish(c, common.plan, task);
}

}  // namespace

// When takeCommon gives nothing it has already printed why, so only the exit code is left to
// return; the same holds for the two commands below.
int runBackup(CliContext& c, const std::vector<std::string>& args) {
    const auto common = takeCommon(c, args);
    return common ? backup(c, *common) : kExitUsage;
}

int runRestore(CliContext& c, const std::vector<std::string>& args) {
    const auto common = takeCommon(c, args);
    return common ? restore(c, *common) : kExitUsage;
}

int runProvision(CliContext& c, const std::vector<std::string>& args) {
    const auto common = takeCommon(c, args);
    return common ? provision(c, *common) : kExitUsage;
}

}  // namespace zr::cli
