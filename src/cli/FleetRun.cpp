/*
 * Runs one task over many devices: ports in parallel, the devices of one port in turn.
 * takeFleetOptions turns arguments into a plan; runFleet opens the ports, scans if asked,
 * identifies devices and hands them to the task; the DeviceRun results then feed the JSON, the
 * table and the exit code. The threads share a SharedTerminal, whose mutex keeps log lines and the
 * progress line apart, and a second mutex that guards the results. LineLog and LineProgress are
 * the per-port views of that terminal and hold references to it, so it must outlive them.
 */
#include "cli/FleetRun.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <thread>

#include "core/app/Language.h"
#include "core/config/TextFields.h"
#include "core/fleet/FleetArguments.h"
#include "core/link/PortMessages.h"
#include "core/platform/NumberText.h"
#include "core/platform/Port.h"
#include "core/session/ScanPlanText.h"
#include "core/link/Identification.h"

namespace zr::cli {

using app::tr2;

// The progress line is drawn only when standard error is a terminal; log lines are written in
// either case.
SharedTerminal::SharedTerminal() : shown_(isatty(STDERR_FILENO) != 0) {}

SharedTerminal::~SharedTerminal() {
    finish();
}

// Expects mutex_ to be held, as drawLine does: log, setStatus and finish lock it before the call.
// The carriage return goes to the start of the line and the escape code erases to its end.
void SharedTerminal::clearLine() {
    if (drawn_) std::fputs("\r\033[K", stderr);
    drawn_ = false;
}

void SharedTerminal::drawLine() {
    if (!shown_) return;
    // Empty slots are left out, so two busy ports read as /dev/ttyUSB0 F0 (1/3) | /dev/ttyUSB1 F1
    // (1/2). No line end is written: the cursor must stay on this line for clearLine to erase it.
    std::string line;
    for (const auto& s : slots_) {
        if (s.empty()) continue;
        if (!line.empty()) line += " | ";
        line += s;
    }
    if (line.empty()) return;
    std::fputs(("\r" + line + "\033[K").c_str(), stderr);
    std::fflush(stderr);
    drawn_ = true;
}

// Erasing, writing and redrawing happen under one lock, so a message from another thread cannot
// land in the middle of the progress line.
void SharedTerminal::log(const std::string& prefix, const std::string& text) {
    std::lock_guard lock(mutex_);
    clearLine();
    std::cerr << prefix << text << std::endl;
    drawLine();
}

std::size_t SharedTerminal::addSlot() {
    std::lock_guard lock(mutex_);
    slots_.emplace_back();
    return slots_.size() - 1;
}

void SharedTerminal::setStatus(std::size_t slot, std::string text) {
    std::lock_guard lock(mutex_);
    if (slot >= slots_.size() || slots_[slot] == text) return;
    slots_[slot] = std::move(text);
    clearLine();
    drawLine();
}

void SharedTerminal::finish() {
    std::lock_guard lock(mutex_);
    clearLine();
    // From here on drawLine returns at once while log still writes. A second call does nothing
    // more, so the destructor may follow an explicit finish.
    shown_ = false;
}

namespace {

class LineLog final : public app::Log {
  public:
    LineLog(SharedTerminal& terminal, std::string prefix)
        : terminal_(terminal), prefix_(std::move(prefix)) {}
    void write(const std::string& text, int) override { terminal_.log(prefix_, text); }

  private:
    SharedTerminal& terminal_;
    std::string prefix_;
};

// A line's progress: which device of how many, and how far its transfer is.
class LineProgress final : public cards::TransferProgress {
  public:
    // The slot is taken on construction, and runFleet constructs these inside its threads, so with
    // several ports the order on the progress line depends on which thread comes first.
    LineProgress(SharedTerminal& terminal, std::string port)
        : terminal_(terminal), slot_(terminal.addSlot()), port_(std::move(port)) {}
    // The index counts from 0 and is shown from 1: address F0, index 0 of 3 gives F0 (1/3). The
    // maximum is reset so that a step before the next start shows nothing of the previous
    // transfer.
    void setDevice(std::uint8_t address, std::size_t index, std::size_t count) {
        char text[64];
        std::snprintf(text, sizeof text, " %02X (%zu/%zu)", address, index + 1, count);
        device_ = text;
        maximum_ = 0;
        show("");
    }
    void start(int maximum) override { maximum_ = maximum; }
    void step(int position) override {
        if (maximum_ > 0) show(" " + std::to_string(position) + "/" + std::to_string(maximum_));
    }
    void end() override {
        maximum_ = 0;
        show("");
    }
    void done() { terminal_.setStatus(slot_, port_ + tr2(" готово", " done")); }
    std::size_t slot() const { return slot_; }

  private:
    void show(const std::string& step) { terminal_.setStatus(slot_, port_ + device_ + step); }

    SharedTerminal& terminal_;
    std::size_t slot_;
    std::string port_;
    std::string device_;
    int maximum_ = 0;
};

std::string addressOf(std::uint8_t address) {
    return config::addressText(address);
}

}  // namespace

// Leaves args as they were when a list is bad, but has already replaced them when it fails for
// want of a port. Words it does not know stay in args in their order, for the command to judge.
bool takeFleetOptions(CliContext& c, std::vector<std::string>& args, FleetPlan& plan,
                      std::string& error) {
    std::vector<std::string> rest;
    std::optional<std::vector<std::uint8_t>> addresses;
    std::optional<std::vector<std::string>> ports;
    std::optional<std::vector<int>> speeds;
    std::optional<std::vector<platform::FrameFormat>> formats;
    bool scan = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--") {
            rest.insert(rest.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
            break;
        }
        if (a == "--scan") {
            scan = true;
            continue;
        }
        const bool takesList = a == "--addrs" || a == "--ports" || a == "--speeds" || a == "--formats";
        if (!takesList) {
            rest.push_back(a);
            continue;
        }
        if (i + 1 >= args.size()) {
            error = a + " needs a list";
            return false;
        }
        const std::string& v = args[++i];
        std::string why;
        if (a == "--addrs") {
            addresses = session::parseScanAddresses(v, why);
        } else if (a == "--speeds") {
            speeds = session::parseScanSpeeds(v, why);
        } else if (a == "--formats") {
            formats = session::parseScanFormats(v, why);
        } else {
            ports = fleet::splitPortList(v);
            if (!ports) why = "ports are separated by commas";
        }
        if (!why.empty()) {
            error = a + " " + v + ": " + why;
            return false;
        }
    }
    if ((speeds || formats) && !scan) {
        error = "--speeds and --formats choose what --scan tries";
        return false;
    }
    args = std::move(rest);
    if (scan) {
        // Starts from the full plan, but speeds and formats shrink to the line of the global
        // options unless lists were given: --scan with --baud 9600 tries that one speed. Without
        // --addrs the addresses of the full plan stay.
        session::ScanPlan p = session::ScanPlan::everything();
        if (addresses) p.addresses = *addresses;
        p.speeds = speeds.value_or(std::vector<int>{c.options.line.baud});
        p.formats = formats.value_or(std::vector<platform::FrameFormat>{c.options.line.format});
        plan.scan = p;
    } else {
        plan.addresses = addresses.value_or(std::vector<std::uint8_t>{c.options.address});
    }
    if (ports) {
        plan.ports = *ports;
    } else {
        const std::string port = c.portPath();
        if (port.empty()) {
            error = "no port: name one with --port or --ports";
            return false;
        }
        plan.ports = {port};
    }
    // A scan counts as several even on one port, as the number of devices is not known yet; the
    // flag makes runFleet put port and address in front of log lines.
    plan.several = plan.ports.size() > 1 || plan.addresses.size() > 1 || plan.scan;
    return true;
}

namespace {

// A device of a line to serve: where it answers.
struct LineDevice {
    std::uint8_t address = 0;
    // Kept per device, because a scan can find devices on one port at different settings.
    platform::LineSettings line;
    std::optional<std::string> skip;  // found, but of a kind nothing can be done with
};

// The scan's progress on the line's part of the progress line, and its finds logged.
class ScanProgress final : public session::ScanObserver {
  public:
    ScanProgress(SharedTerminal& terminal, std::size_t slot, std::string port, app::Log& log)
        : terminal_(terminal), slot_(slot), port_(std::move(port)), log_(log) {}
    void probing(std::uint8_t address, int done, int total) override {
        char text[64];
        std::snprintf(text, sizeof text, " scan %02X %d/%d", address, done, total);
        terminal_.setStatus(slot_, port_ + text);
    }
    void found(const session::FoundDevice& d) override {
        char text[160];
        std::snprintf(
            text, sizeof text,
            tr2("Найден прибор: %02X, %d бит/с, %s - %s", "Device found: %02X, %d bit/s, %s: %s"),
            d.address, d.line.baud, session::frameFormatText(d.line.format).c_str(),
            d.name.c_str());
        log_.info(text);
    }
    void warned(const session::ScanWarning& w) override { log_.error(w.text()); }

  private:
    SharedTerminal& terminal_;
    std::size_t slot_;
    std::string port_;
    app::Log& log_;
};

// The port went away (a USB adapter pulled out): its driver is gone, or a request can no
// longer be written.
bool portGone(platform::Port& port, link::ModbusLink& link) {
    // The driver check needs no request, so it comes first. A device that stays silent during the
    // short trial read does not count as a lost port: only a request that could not be written, or
    // a missing port, does.
    if (!port.stillThere()) return true;
    const auto ex = link.readRegisters(link::kRegTypeCaps, 1, std::chrono::milliseconds(20));
    return ex.error == link::LinkError::WriteFailed || ex.error == link::LinkError::NoPort;
}

std::string portGoneText(const std::string& port) {
    return tr2("порт ", "port ") + port +
           tr2(" пропал (адаптер отключён?)", " is gone (adapter pulled out?)");
}

}  // namespace

// The finished callback runs in the thread that serves the port, under resultsMutex: calls do not
// overlap, they come in order of completion, and a slow callback holds up the other ports. It is
// called without a test and must not be empty. The returned runs are in plan order instead: if
// port B ends before A, finished sees B's runs first, yet A's come first in the result.
std::vector<DeviceRun> runFleet(CliContext& c, const FleetPlan& plan, const DeviceTask& task,
                                const std::function<void(const DeviceRun&)>& finished) {
    SharedTerminal terminal;
    std::mutex resultsMutex;
    // Sized before the threads start, so the outer elements do not move and each port appends to
    // its own.
    std::vector<std::vector<DeviceRun>> byLine(plan.ports.size());
    const auto finish = [&](DeviceRun run, std::vector<DeviceRun>& line) {
        std::lock_guard lock(resultsMutex);
        finished(run);
        line.push_back(std::move(run));
    };
    const auto failed = [](DeviceRun& run, std::string why) {
        run.outcome = "failed";
        run.result = tr2("ошибка", "failed");
        run.details = std::move(why);
    };
    const auto serveLine = [&](std::size_t index) {
        const std::string& port = plan.ports[index];
        LineProgress progress(terminal, port);
        LineLog lineLog(terminal, plan.several ? port + ": " : std::string());
        platform::Port serial;
        link::ModbusLink link(serial);
        auto& clock = platform::Clock::system();
        const platform::OpenError opened = serial.open(port, c.options.line);

        std::vector<LineDevice> devices;
        for (const std::uint8_t a : plan.addresses) devices.push_back({a, c.options.line, {}});
        if (opened == platform::OpenError::None && plan.scan) {
            session::LineScan scan(link, clock, [&serial](const platform::LineSettings& line) {
                // Asked before apply, so that a pulled adapter is reported as PortGone and not as
                // settings the port would not take.
                if (!serial.stillThere()) return session::LineScan::LineChange::PortGone;
                return serial.apply(line) ? session::LineScan::LineChange::Taken
                                          : session::LineScan::LineChange::NotTaken;
            });
            ScanProgress observer(terminal, progress.slot(), port, lineLog);
            const session::ScanResult found = scan.run(*plan.scan, observer);
            for (const auto& d : found.devices) {
                LineDevice device{d.address, d.line, {}};
                if (d.refusedWith)
                    device.skip = tr2("прибор неизвестного типа", "a device of an unknown kind");
                devices.push_back(device);
            }
            if (devices.empty()) {
                // One run without a device stands for the port, so that a scan without finds still
                // shows in the results.
                DeviceRun run;
                run.port = port;
                failed(run, found.portLost ? portGoneText(port)
                                           : tr2("сканирование не нашло ни одного прибора",
                                                 "the scan found no device"));
                lineLog.error(run.details);
                finish(std::move(run), byLine[index]);
            }
        }
        // Once set it stays set: the remaining devices of the port are then failed without a
        // request.
        bool gone = false;
        for (std::size_t i = 0; i < devices.size(); ++i) {
            const LineDevice& at = devices[i];
            char prefix[16] = "";
            if (plan.several) std::snprintf(prefix, sizeof prefix, " %02X: ", at.address);
            LineLog log(terminal, plan.several ? port + prefix : std::string());
            DeviceRun run;
            run.port = port;
            run.address = at.address;
            progress.setDevice(at.address, i, devices.size());
            if (opened != platform::OpenError::None || gone) {
                failed(run, gone ? portGoneText(port) : link::portOpenErrorText(opened, port));
                // An open error is logged with the first device only. A lost port cannot be met at
                // index 0, and its loss was logged by the device that ran into it.
                if (i == 0) log.error(run.details);
                finish(std::move(run), byLine[index]);
                continue;
            }
            if (at.skip) {
                run.skipped = true;
                run.outcome = "skipped";
                run.result = tr2("пропущен", "skipped");
                run.details = *at.skip;
                finish(std::move(run), byLine[index]);
                continue;
            }
            const auto speed = platform::speedIndexOf(at.line.baud).value_or(1);
            // A scan or the previous device may have left the port at other settings.
            if (!(serial.settings() == at.line)) serial.apply(at.line);
            link.setAddress(at.address);
            run.device = fleet::identifyDevice(link, clock, log, speed);
            if (run.device) {
                LineSession session{port, link, log, progress, clock, at.line, speed};
                task(session, run);
            }
            // The port is tested only after a failure, so a successful or skipped device costs no
            // extra request.
            const bool deviceFailed = !run.device || (!run.ok && !run.skipped);
            gone = deviceFailed && portGone(serial, link);
            if (!run.device) {
                char text[160];
                std::snprintf(text, sizeof text,
                              tr2("Прибор не отвечает: порт %s, адрес %02X, %d бит/с, %s",
                                  "No device answers: port %s, address %02X, %d bit/s, %s"),
                              port.c_str(), at.address, at.line.baud,
                              platform::frameFormatName(at.line.format).c_str());
                failed(run, gone ? portGoneText(port) : text);
                log.error(run.details);
            } else if (gone) {
                // The device was identified but its task failed with the port lost. The task's own
                // reason is kept and the port's is appended after a semicolon; the JSON message is
                // extended separately, since it may differ from details.
                run.details += (run.details.empty() ? "" : "; ") + portGoneText(port);
                const std::string told = run.json.value("message", std::string());
                run.json["message"] = (told.empty() ? "" : told + "; ") + portGoneText(port);
                log.error(portGoneText(port));
            }
            finish(std::move(run), byLine[index]);
        }
        progress.done();
    };
    if (plan.ports.size() == 1) {
        serveLine(0);
    } else {
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < plan.ports.size(); ++i) threads.emplace_back(serveLine, i);
        // serveLine captures locals by reference, so the threads must end before this function
        // returns.
        for (auto& t : threads) t.join();
    }
    terminal.finish();
    std::vector<DeviceRun> runs;
    for (auto& line : byLine)
        for (auto& run : line) runs.push_back(std::move(run));
    return runs;
}

Json deviceRunJson(const DeviceRun& run) {
    Json j = {{"kind", "device"},
              {"port", run.port},
              {"address", addressOf(run.address)},
              {"device", run.device ? identityJson(*run.device) : Json(nullptr)},
              {"outcome", run.outcome}};
    // Keys set by the task win over the common ones above when they coincide; details serve as the
    // message only when the task gave none.
    for (const auto& [key, value] : run.json.items()) j[key] = value;
    if (!j.contains("message")) j["message"] = run.details;
    return j;
}

// A run that is neither ok nor skipped counts as failed: one ok, one skipped and one neither give
// done 1, failed 1, skipped 1 and exit 1.
Json summaryJson(const std::vector<DeviceRun>& runs) {
    const auto count = [&](auto pred) {
        return std::count_if(runs.begin(), runs.end(), pred);
    };
    return {{"kind", "summary"},
            {"devices", runs.size()},
            {"done", count([](const DeviceRun& r) { return r.ok; })},
            {"failed", count([](const DeviceRun& r) { return !r.ok && !r.skipped; })},
            {"skipped", count([](const DeviceRun& r) { return r.skipped; })},
            {"exit", fleetExitCode(runs)}};
}

namespace {

// Counts UTF-8 code points by passing over continuation bytes (10xxxxxx): Порт is 8 bytes but 4
// characters. Padding by bytes would misalign Russian text.
std::size_t characters(const std::string& utf8) {
    std::size_t n = 0;
    for (const char ch : utf8)
        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

void printSummaryTable(std::ostream& out, const std::vector<DeviceRun>& runs) {
    std::vector<std::vector<std::string>> rows;
    rows.push_back({tr2("Порт", "Port"), tr2("Адрес", "Address"), tr2("Прибор", "Device"),
                    tr2("Серийный №", "Serial"), tr2("Итог", "Result"),
                    tr2("Подробности", "Details")});
    for (const DeviceRun& r : runs) {
        std::string title = "-";
        std::string serial = "-";
        if (r.device) {
            title = link::typeTitle(r.device->identity.typeCode, r.device->identity.caps);
            if (r.device->serialRead) serial = link::serialText(r.device->identity.serial);
        }
        rows.push_back({r.port, addressOf(r.address), title, serial, r.result, r.details});
    }
    std::vector<std::size_t> widths(rows.front().size(), 0);
    for (const auto& row : rows)
        for (std::size_t i = 0; i + 1 < row.size(); ++i)
            widths[i] = std::max(widths[i], characters(row[i]));
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t i = 0; i < row.size(); ++i) {
            line += row[i];
            // Two blanks part the columns: a 2-character cell in a column 7 wide gets 7 - 2 + 2 =
            // 7 blanks. The subtraction cannot wrap, as the widths are maxima over these same
            // rows.
            if (i + 1 < row.size()) line += std::string(widths[i] - characters(row[i]) + 2, ' ');
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out << line << "\n";
    }
}

int fleetExitCode(const std::vector<DeviceRun>& runs) {
    const bool failed = std::any_of(runs.begin(), runs.end(),
                                    [](const DeviceRun& r) { return !r.ok && !r.skipped; });
    const bool done = std::any_of(runs.begin(), runs.end(), [](const DeviceRun& r) { return r.ok; });
    // Success takes at least one ok run and no failed one, so an empty list, or one of skipped
    // runs alone, gives kExitFailure.
    return failed || !done ? kExitFailure : kExitOk;
}

}  // namespace zr::cli
