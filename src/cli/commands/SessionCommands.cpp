/*
 * Watches a connected device, or searches for one on the line. Both commands build the link state,
 * the printer and then the session that refers to them, and open the port through openSession,
 * which scanning uses as well. Watching identifies the device once and then polls on a 200 ms beat
 * until the time is up or a signal arrives. Searching prints the address and line settings the
 * session ends up with.
 */
#include "cli/commands/SessionCommands.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "cli/SessionPrinter.h"
#include "core/app/Language.h"
#include "core/cards/CardNumber.h"
#include "core/link/PortMessages.h"
#include "core/platform/NumberText.h"
#include "core/session/DeviceSession.h"

namespace zr::cli {

namespace {

volatile std::sig_atomic_t gInterrupted = 0;
void onInterrupt(int) {
    gInterrupted = 1;
}

}  // namespace

bool openSession(CliContext& c, session::DeviceSession& s) {
    const std::string path = c.portPath();
    if (path.empty()) return false;
    // The baud must already be a speed that speedIndexOf can map, since its result is used at
    // once. Settings and address go in before the port is opened.
    s.applyLineSettings(*platform::speedIndexOf(c.options.line.baud),
                        static_cast<int>(c.options.line.format));
    s.setAddress(c.options.address);
    const auto e = s.openPort(path);
    if (e != platform::OpenError::None) {
        s.port().close();
        c.log.error(link::portOpenErrorText(e, path));
        return false;
    }
    // Recorded only after a successful open; on a failure the port is closed again and the field
    // stays untouched.
    c.portInUse = path;
    return true;
}

void pollEvery200ms(session::DeviceSession& s, platform::Clock& clock, const std::function<bool()>& keepGoing) {
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
    auto next = clock.now();
    // Both conditions are tested once a turn, so a stop takes effect after the current poll and
    // its pause.
    while (!gInterrupted && keepGoing()) {
        s.pollTick();
        // The beat is counted from the last due time, so a 50 ms poll is followed by a 150 ms
        // pause. After a 350 ms poll the due time is past; the beat restarts from now, and missed
        // polls are not made up in a burst.
        next += std::chrono::milliseconds(200);
        const auto now = clock.now();
        if (next > now) clock.sleepFor(std::chrono::duration_cast<std::chrono::milliseconds>(next - now));
        else next = now;
    }
}

int runWatch(CliContext& c, const std::vector<std::string>& words) {
    const auto [args, operands] = splitAtEndOfOptions(words);
    if (!operands.empty()) return kExitUsage;
    // Negative means no limit. With "--seconds 0" the loop ends before its first poll.
    long seconds = -1;
    if (args.size() == 2 && args[0] == "--seconds") {
        const auto given = platform::parseDecimalDigits(args[1], 1000000000);
        if (!given) return kExitUsage;
        seconds = static_cast<long>(*given);
    } else if (!args.empty()) {
        return kExitUsage;
    }
    link::LinkState state;
    SessionPrinter printer(c.log);
    auto& clock = platform::Clock::system();
    session::DeviceSession s(state, clock, printer);
    if (!openSession(c, s)) return kExitFailure;
    s.identify(link::kLinkRestartAttempts);
    // The session works on this same state object, so the outcome of identify() is read from it.
    if (!state.linkUp) {
        c.log.error(app::tr2("Устройство не опознано", "No device identified") + std::string("; ") +
                    c.lineDescription());
        return kExitFailure;
    }
    // Taken after identification, so the seconds count watching alone.
    const auto start = clock.now();
    pollEvery200ms(s, clock, [&] { return seconds < 0 || clock.now() - start < std::chrono::seconds(seconds); });
    return kExitOk;
}

int runSearch(CliContext& c, const std::vector<std::string>& words) {
    const auto [args, operands] = splitAtEndOfOptions(words);
    // The mode is a single digit 0 to 2, so subtracting '0' below gives the number itself; "12" is
    // refused by its length.
    if (!operands.empty() || args.size() != 2 || args[0] != "--mode" || args[1].size() != 1 || args[1][0] < '0' ||
        args[1][0] > '2')
        return kExitUsage;
    link::LinkState state;
    SessionPrinter printer(c.log);
    session::DeviceSession s(state, platform::Clock::system(), printer);
    if (!openSession(c, s)) return kExitFailure;
    if (!s.search(args[1][0] - '0')) return kExitFailure;
    char line[64];
    // Read back from the session, not from the options, because the search may have settled on
    // other values.
    std::snprintf(line, sizeof line, "addr=%02X baud=%d format=%s", s.address(),
                  platform::speedFromIndex(s.speedIndex()),
                  platform::frameFormatName(platform::formatFromIndex(s.formatIndex())).c_str());
    std::cout << line << std::endl;
    return kExitOk;
}

}  // namespace zr::cli
