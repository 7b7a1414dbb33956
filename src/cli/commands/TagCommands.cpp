/*
 * Writes a serial number into magnetic tags laid on a reader until a count, a time limit or an
 * interrupt ends the run. runTag turns the words into options, opens and identifies the session,
 * and refuses a device of another family. From then on the 200 ms poll drives everything: the
 * session calls back into TagWriteEvents, whose counter decides both when the loop stops and which
 * exit code is returned. The same callbacks hand each serial to the report queue, which has to be
 * linked in before polling starts.
 */
#include "cli/commands/TagCommands.h"

#include <iostream>
#include <mutex>
#include <optional>

#include "cli/commands/ProgramSettings.h"
#include "cli/commands/SessionCommands.h"
#include "core/app/Language.h"
#include "core/cards/TagIdentifier.h"
#include "core/link/DeviceType.h"
#include "core/net/ReportQueue.h"
#include "core/platform/UserName.h"

namespace zr::cli {

namespace {

struct TagOptions {
    std::uint16_t serialPart = 1;
    bool increment = false;
    bool autoWrite = false;
    std::optional<long> count;
    std::optional<long> seconds;
    std::optional<std::string> reportHost;
};

// Accepts plain decimal digits from 1 to max. The digit test turns away the signs and blanks that
// std::stol would take, and nine digits at most (999999999) fit even a 32-bit long, so std::stol
// cannot throw here.
std::optional<long> positive(const std::string& text, long max) {
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const long v = std::stol(text);
    if (v < 1 || v > max) return std::nullopt;
    return v;
}

// Gives nullopt for anything it does not recognise, including an option whose value is missing:
// "write 5 --count" has no word after --count, so it falls through to the last branch. A repeated
// option keeps its last value.
std::optional<TagOptions> parseTagOptions(const std::vector<std::string>& words) {
    auto [args, operands] = splitAtEndOfOptions(words);
    // The serial part may come as the one operand after "--".
    if (args.size() == 1 && operands.size() == 1) args.push_back(operands[0]);
    else if (!operands.empty()) return std::nullopt;
    if (args.size() < 2 || args[0] != "write") return std::nullopt;
    TagOptions o;
    const auto n = positive(args[1], 65535);
    if (!n) return std::nullopt;
    // The range check above, 1 to 65535, makes this narrowing lossless.
    o.serialPart = static_cast<std::uint16_t>(*n);
    for (std::size_t i = 2; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--increment") {
            o.increment = true;
        } else if (a == "--auto") {
            o.autoWrite = true;
        } else if (a == "--count" && hasValue) {
            if (!(o.count = positive(args[++i], 1000000))) return std::nullopt;
        } else if (a == "--seconds" && hasValue) {
            if (!(o.seconds = positive(args[++i], 1000000))) return std::nullopt;
        } else if (a == "--report-host" && hasValue) {
            o.reportHost = args[++i];
        } else {
            return std::nullopt;
        }
    }
    return o;
}

// The reports' thread logs too: one line at a time.
class LockedLog final : public app::Log {
  public:
    explicit LockedLog(app::Log& inner) : inner_(inner) {}
    void write(const std::string& text, int colour) override {
        // Guards only lines that pass through this wrapper, so whatever shares the log with the
        // reports' thread must be given this object and not the inner log.
        std::lock_guard lock(mutex_);
        inner_.write(text, colour);
    }

  private:
    app::Log& inner_;
    std::mutex mutex_;
};

// What the session reports while tags are written: each written tag on standard output
// and into the report queue, the rest as log lines.
class TagWriteEvents final : public session::SessionEvents {
  public:
    explicit TagWriteEvents(app::Log& log) : log_(log) {}
    void write(const std::string& text, int colour) override { log_.write(text, colour); }
    void deviceLost() override { log_.error(app::tr2("Устройство потеряно", "Device lost")); }
    void tagWritten(std::uint32_t serial) override {
        // std::endl flushes, so a program reading through a pipe sees each serial as soon as it is
        // written.
        std::cout << "written=" << serial << std::endl;
        ++written;
        if (reports) reports->reportTag(serial);
    }

    long written = 0;
    // Null until runTag has built the queue; a tag written before that is counted and printed but
    // not reported.
    net::ReportQueue* reports = nullptr;

  private:
    app::Log& log_;
};

}  // namespace

int runTag(CliContext& c, const std::vector<std::string>& args) {
    const auto o = parseTagOptions(args);
    if (!o) return kExitUsage;
    LockedLog log(c.log);
    TagWriteEvents events(log);
    link::LinkState state;
    auto& clock = platform::Clock::system();
    session::DeviceSession s(state, clock, events);
    if (!openSession(c, s)) return kExitFailure;
    s.identify(link::kLinkRestartAttempts);
    if (!state.linkUp) {
        log.error(app::tr2("Устройство не опознано", "No device identified"));
        return kExitFailure;
    }
    if (link::familyOf(s.identity().typeCode) != link::Family::TagReader) {
        log.error(app::tr2("Устройство не является считывателем магнитных меток",
                           "The device is not a magnetic tag reader"));
        return kExitFailure;
    }

    net::ReportQueue reports(o->reportHost.value_or(programServers().reportHost),
                             platform::userDisplayName(), log);
    events.reports = &reports;
    s.setTagWriting(
        {.autoWrite = o->autoWrite, .increment = o->increment, .serialPart = o->serialPart});
    // By hand the goal is one tag, whatever --count says. With --auto and no --count it is -1,
    // which switches off both tests of wanted below.
    const long wanted = o->autoWrite ? o->count.value_or(-1) : 1;
    const auto start = clock.now();
    pollEvery200ms(s, clock, [&] {
        // By hand the write is asked for again on every poll that finds a tag, until tagWritten
        // raises the counter. With --auto the session gets that setting through setTagWriting
        // instead.
        if (!o->autoWrite && s.tags().tagPresent() && events.written == 0) s.writeTag();
        if (wanted > 0 && events.written >= wanted) return false;
        return !o->seconds || clock.now() - start < std::chrono::seconds(*o->seconds);
    });
    // Comes before the result is judged, so the tags of a run that fell short are reported too.
    reports.waitUntilIdle();
    // With --auto --count 5 --seconds 60, three tags in the minute end in failure, without a
    // message since something was written. Without a count, even zero tags is a success.
    if (wanted > 0 && events.written < wanted) {
        if (events.written == 0) log.error(app::tr2("Метка не записана", "No tag written"));
        return kExitFailure;
    }
    return kExitOk;
}

}  // namespace zr::cli
