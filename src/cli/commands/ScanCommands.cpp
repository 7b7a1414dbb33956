/*
 * Scans a serial line for devices and reports each one as it turns up. runScan turns the options
 * into a plan, opens a session and passes scanLine a ScanTerminal, which is both the scan's
 * observer and the log behind the session's printer. Progress, messages and results thus meet in
 * one object that knows whether a progress line is on screen. An interrupt only sets a flag; the
 * terminal sees it at the next probe and asks the session to stop, so the code after the scan, CSV
 * included, still runs.
 */
#include "cli/commands/ScanCommands.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <iostream>
#include <optional>

#include "cli/JsonOutput.h"
#include "cli/SessionPrinter.h"
#include "cli/commands/SessionCommands.h"
#include "core/app/Language.h"
#include "core/cards/DelimitedText.h"
#include "core/platform/AtomicFile.h"
#include "core/platform/NumberText.h"
#include "core/platform/Paths.h"
#include "core/session/ScanPlanText.h"

namespace zr::cli {

using app::tr2;

namespace {

// A volatile sig_atomic_t is what a signal handler may portably write. The handler does no more
// than that; stopping the scan is left to probing(), which runs in normal context.
volatile std::sig_atomic_t gInterrupted = 0;
void onInterrupt(int) {
    gInterrupted = 1;
}

// A value for a key=value line: as it is when it holds no blank, quote or backslash,
// else quoted with those escaped; characters below 0x20 become "?".
std::string valueText(const std::string& text, bool alwaysQuoted) {
    // An empty text is not plain, so it prints as "" and not as nothing after the equals sign. A
    // text such as A"1 comes out as "A\"1".
    bool plain = !text.empty() && !alwaysQuoted;
    std::string quoted = "\"";
    for (const char c : text) {
        // Where char is signed, the bytes of a Cyrillic letter in UTF-8 are negative and would
        // pass for control characters; the cast keeps them intact.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) {
            quoted += '?';
            plain = false;
        } else {
            if (c == '"' || c == '\\') quoted += '\\';
            quoted += c;
            plain = plain && c != ' ' && c != '"' && c != '\\';
        }
    }
    return plain ? text : quoted + "\"";
}

// Every key is printed for every device, with "-" for a value that is not known, so the lines keep
// one shape. The name is quoted even when plain, the version only when it has to be.
std::string deviceLine(const session::FoundDevice& d) {
    // Only the short fixed part goes through the buffer. Version and name, whose length is not
    // bounded here, are appended to the string afterwards.
    char head[80];
    std::snprintf(head, sizeof head, "addr=%02X baud=%d format=%s type=", d.address, d.line.baud,
                  platform::frameFormatName(d.line.format).c_str());
    std::string line = head;
    line += d.refusedWith ? "-" : std::to_string(d.typeCode);
    line += " serial=" + (d.serial ? std::to_string(*d.serial) : std::string("-"));
    line += " version=" + (d.version ? valueText(*d.version, false) : std::string("-"));
    line += " name=" + valueText(d.name, true);
    return line;
}

// {"kind": "device", "address", "baud", "format", "type", "caps", "refused", "name",
// "serial", "version"}: "type" and "caps" null for a device that refused to show them,
// "refused" its exception code then.
Json foundJson(const session::FoundDevice& d) {
    // The address stays a two-digit hexadecimal string such as "F0", as in the text line, not a
    // JSON number.
    char address[4];
    std::snprintf(address, sizeof address, "%02X", d.address);
    return {{"kind", "device"},
            {"address", address},
            {"baud", d.line.baud},
            {"format", platform::frameFormatName(d.line.format)},
            {"type", d.refusedWith ? Json(nullptr) : Json(d.typeCode)},
            {"caps", d.refusedWith ? Json(nullptr) : Json(d.caps)},
            {"refused", d.refusedWith ? Json(*d.refusedWith) : Json(nullptr)},
            {"name", d.name},
            {"serial", d.serial ? Json(*d.serial) : Json(nullptr)},
            {"version", d.version ? Json(*d.version) : Json(nullptr)}};
}

// The found devices for a spreadsheet: UTF-8, comma-separated, CR LF, a header row. A
// text that a spreadsheet would take for a formula is written after an apostrophe.
std::string devicesCsv(const std::vector<session::FoundDevice>& devices) {
    // Only the first character decides: "-5" becomes "'-5", while "A=1" stays as it is.
    auto cell = [](const std::string& text) {
        return !text.empty() &&
                       std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos
                   ? "'" + text
                   : text;
    };
    std::vector<cards::DelimitedRow> rows{
        {"address", "baud", "format", "type", "name", "version", "serial"}};
    for (const auto& d : devices) {
        char address[4];
        std::snprintf(address, sizeof address, "%02X", d.address);
        // Values that are not known become empty cells here, not the "-" of the text line.
        rows.push_back(
            {address, std::to_string(d.line.baud), platform::frameFormatName(d.line.format),
             d.refusedWith ? "" : std::to_string(d.typeCode), cell(d.name),
             d.version ? cell(*d.version) : "", d.serial ? std::to_string(*d.serial) : ""});
    }
    return cards::writeDelimited(rows, ',');
}

// The progress line on a terminal: cleared before any other line is written to it.
class ScanTerminal final : public session::ScanObserver, public app::Log {
  public:
    // The progress line goes to standard error, so that stream is tested, once. When it is
    // redirected nothing is drawn, dirty_ stays false and clear() does nothing.
    explicit ScanTerminal(app::Log& log) : log_(log), shown_(isatty(STDERR_FILENO) != 0) {}
    std::function<void()> stop;  // Ctrl+C or SIGTERM: the scan ends at its next exchange

    void write(const std::string& text, int colour) override {
        clear();
        log_.write(text, colour);
    }
    // Kept because probing() is told only the address, while the progress line also shows the
    // speed and format.
    void lineChanged(const platform::LineSettings& line) override { line_ = line; }
    void probing(std::uint8_t address, int done, int total) override {
        // Tested before shown_, so that an interrupt also stops a scan whose progress is hidden.
        if (gInterrupted && stop) stop();
        if (!shown_) return;
        // The carriage return without a newline makes each probe overwrite the one before.
        std::fprintf(stderr, "\r%d %s %02X  %d/%d ", line_.baud,
                     platform::frameFormatName(line_.format).c_str(), address, done, total);
        std::fflush(stderr);
        dirty_ = true;
    }
    void found(const session::FoundDevice& d) override {
        clear();
        if (json)
            printJson(std::cout, foundJson(d));
        else
            std::cout << deviceLine(d) << std::endl;
    }
    bool json = false;  // --json: one JSON line per device found
    void clear() {
        if (!dirty_) return;
        // Sixty blanks cover the progress text, and the second carriage return puts the cursor
        // back at the left edge. A line such as "9600 8N1 F0  12/300 " takes 20 columns.
        std::fprintf(stderr, "\r%60s\r", "");
        dirty_ = false;
    }

  private:
    app::Log& log_;
    bool shown_;
    bool dirty_ = false;
    platform::LineSettings line_;
};

// A usage error: the option and what was wrong with it.
bool refuse(const std::string& option, const std::string& why) {
    std::cerr << "zrctl: " << option << ": " << why << "\n";
    return false;
}

// The plan comes in filled with defaults and each option replaces only its own part; when an
// option is repeated the last one wins. On false the reason has already been printed.
bool parseOptions(const std::vector<std::string>& args, session::ScanPlan& plan, std::string& csv) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--thorough") {
            plan.thorough = true;
            continue;
        }
        // The name is checked before the value, so a misspelt option at the end is called unknown
        // and not said to lack a value.
        if (a != "--addrs" && a != "--speeds" && a != "--formats" && a != "--margin" &&
            a != "--csv")
            return refuse(a, "unknown option");
        if (i + 1 >= args.size()) return refuse(a, "needs a value");
        // The next word is the value whatever it looks like: "--csv --thorough" names a file
        // "--thorough".
        const std::string& v = args[++i];
        std::string error;
        if (a == "--addrs") {
            const auto addresses = session::parseScanAddresses(v, error);
            if (!addresses) return refuse(a, error);
            plan.addresses = *addresses;
        } else if (a == "--speeds") {
            const auto speeds = session::parseScanSpeeds(v, error);
            if (!speeds) return refuse(a, error);
            plan.speeds = *speeds;
        } else if (a == "--formats") {
            const auto formats = session::parseScanFormats(v, error);
            if (!formats) return refuse(a, error);
            plan.formats = *formats;
        } else if (a == "--margin") {
            const auto ms = platform::parseDecimalDigits(v, 1000);
            if (!ms)
                return refuse(a, v + ": the margin is a decimal number of milliseconds, 0..1000");
            plan.margin = std::chrono::milliseconds(*ms);
        } else {
            csv = v;
        }
    }
    return true;
}

}  // namespace

int runScan(CliContext& c, const std::vector<std::string>& args) {
    session::ScanPlan plan = session::ScanPlan::everything();
    std::string csv;
    if (!parseOptions(args, plan, csv)) return kExitUsage;
    // Known before minutes of scanning.
    std::string error;
    if (!csv.empty() && !platform::canWriteFile(platform::pathFromUtf8(csv), &error)) {
        c.log.error(tr2("Не удалось создать файл ", "Cannot create file ") + csv + ": " + error);
        return kExitFailure;
    }
    link::LinkState state;
    // Messages run from the session through the printer and the terminal to c.log, so each one
    // clears the progress line first. The objects are declared in that order so that the session,
    // which refers to the others, is destroyed before them.
    ScanTerminal terminal(c.log);
    terminal.json = c.options.json;
    SessionPrinter printer(terminal);
    session::DeviceSession s(state, platform::Clock::system(), printer);
    terminal.stop = [&s] { s.stopScan(); };
    if (!openSession(c, s)) return kExitFailure;

    // Installed only once the port is open; until then Ctrl+C ends the program in the usual way.
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
    const session::ScanResult r = s.scanLine(plan, terminal);
    terminal.clear();
    // With the default action back, Ctrl+C can end the program while the results are being
    // written.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);

    // With no device found the file still gets its header row.
    if (!csv.empty() && !platform::writeFileAtomically(platform::pathFromUtf8(csv),
                                                       devicesCsv(r.devices), &error)) {
        c.log.error(tr2("Не удалось записать файл ", "Cannot write file ") + csv + ": " + error);
        return kExitFailure;
    }
    if (c.options.json) {
        Json warnings = Json::array();
        for (const auto& w : r.warnings) warnings.push_back(w.text());
        printJson(std::cout, {{"kind", "summary"},
                              {"devices", r.devices.size()},
                              {"probed", r.probed},
                              {"stopped", r.stopped},
                              {"port_lost", r.portLost},
                              {"warnings", warnings}});
    }
    // Only the devices count here: a scan stopped early after finding one still exits with
    // kExitOk.
    return r.devices.empty() ? kExitFailure : kExitOk;
}

}  // namespace zr::cli
