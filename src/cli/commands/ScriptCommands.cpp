/*
 * Runs a command script against a device, or explains it without one. The file is parsed as a
 * whole and each problem logged before the port is opened, so a mistake in the last line keeps the
 * first from being sent. A dry run then prints what each command means and ends. A real run hands
 * the commands to runScript, while TerminalRun draws the counter on standard error and puts the
 * answers on standard output.
 */
#include "cli/commands/ScriptCommands.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <optional>

#include "cli/commands/DecodeCommands.h"
#include "core/app/Language.h"
#include "core/platform/AtomicFile.h"
#include "core/platform/Clock.h"
#include "core/scripts/Printed.h"
#include "core/scripts/ScriptFile.h"
#include "core/scripts/ScriptRunner.h"

namespace zr::cli {

namespace {

using app::tr2;
using scripts::printed;

struct RunOptions {
    std::string file;
    bool dryRun = false;
    // Empty unless --family was given; the script's own commands then decide.
    std::optional<scripts::DecoderFamily> family;
};

std::optional<RunOptions> parseRun(const std::vector<std::string>& words) {
    const auto [args, operands] = splitAtEndOfOptions(words);
    RunOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--dry-run") {
            o.dryRun = true;
        } else if (args[i] == "--family" && i + 1 < args.size()) {
            o.family = decoderFamilyNamed(args[++i]);
            // A family name that is not known is a usage error, not a silent return to the
            // default.
            if (!o.family) return std::nullopt;
        } else if (o.file.empty() && !args[i].starts_with("--")) {
            // Only the first bare word is the file; a second one finds o.file filled and ends in
            // the usage error.
            o.file = args[i];
        } else {
            return std::nullopt;
        }
    }
    // Words after the end-of-options mark are file names even when they begin with "--". One is
    // allowed, and only when no file came before the mark.
    for (const auto& operand : operands) {
        if (!o.file.empty()) return std::nullopt;
        o.file = operand;
    }
    if (o.file.empty()) return std::nullopt;
    return o;
}

// Reads go to standard output in the answer form; progress to standard error, when
// somebody watches it.
class TerminalRun final : public scripts::ScriptRunObserver {
  public:
    TerminalRun() : shown_(isatty(STDERR_FILENO) != 0) {}
    ~TerminalRun() override {
        // The counter has no newline of its own, so one is added at the end to keep the shell
        // prompt off it.
        if (shown_ && drawn_) std::fputc('\n', stderr);
    }
    void commandDone(std::size_t done, std::size_t total) override {
        if (!shown_) return;
        std::fprintf(stderr, "\r%zu/%zu", done, total);
        drawn_ = true;
    }
    void answerRead(const scripts::ScriptCommand& c, std::span<const std::uint8_t> data) override {
        // Moves off the counter line before the answer is printed. Clearing drawn_ keeps a second
        // answer, or the destructor, from adding an empty line.
        if (shown_ && drawn_) std::fputc('\n', stderr);
        drawn_ = false;
        std::cout << scripts::answerLine(c, data) << std::endl;
    }

  private:
    bool shown_;
    bool drawn_ = false;
};

std::string lineText(int line) {
    return printed(tr2("строка %d: ", "line %d: "), line);
}

int run(CliContext& c, const RunOptions& o) {
    std::string bytes;
    if (!platform::readWholeFile(o.file, bytes)) {
        c.log.error(tr2("Не удалось открыть файл ", "Cannot open file ") + o.file);
        return kExitFailure;
    }
    const scripts::ParsedScript script = scripts::parseScript(bytes);
    // All problems are logged before ok() is asked, so one run shows every line that needs
    // mending.
    for (const scripts::ScriptProblem& p : script.problems)
        c.log.error(lineText(p.line) + p.message);
    if (!script.ok()) {
        c.log.error(tr2("Команды не отправлены: исправьте строки выше",
                        "Nothing was sent: mend the lines above"));
        return kExitFailure;
    }
    for (int line : script.templateLines)
        c.log.info(lineText(line) + tr2("шаблон с регистром XXXX пропущен",
                                        "the template with register XXXX is left out"));

    // Decided before openPort(), so a dry run works with no device attached.
    if (o.dryRun) {
        const auto family = o.family.value_or(scripts::scriptDecoderFamily(script.commands));
        for (const scripts::ScriptCommand& command : script.commands)
            std::cout << scripts::dryRunText(command, family);
        return kExitOk;
    }
    if (!c.openPort()) return kExitFailure;
    TerminalRun observer;
    const auto r = scripts::runScript(c.link, platform::Clock::system(), script.commands, observer);
    if (!r.ok()) {
        // A run that is not ok() must carry its failure, which is read here for the script line
        // and the reason.
        c.log.error(lineText(r.failure->line) + r.failure->message);
        return kExitFailure;
    }
    // Printed only after a full run; after a failure standard output holds just the answers that
    // came before it.
    std::cout << "commands=" << r.done << "\n";
    return kExitOk;
}

}  // namespace

int runScript(CliContext& c, const std::vector<std::string>& args) {
    if (args.empty() || args[0] != "run") return kExitUsage;
    const auto o = parseRun({args.begin() + 1, args.end()});
    if (!o) return kExitUsage;
    return run(c, *o);
}

}  // namespace zr::cli
