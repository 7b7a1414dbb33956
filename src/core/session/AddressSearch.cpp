// The address and speed search of the device session: every speed, frame format and
// address of a range until a device answers the type register. A first pass uses the
// fast probe; only when it finds nothing does a second pass give every address the
// device's own timing.
#include <cstdio>

#include "core/app/Language.h"
#include "core/link/Identification.h"
#include "core/session/DeviceSession.h"
#include "core/session/LineProbe.h"

namespace zr::session {

using app::tr2;
using namespace std::chrono_literals;

// On success the link is left at the address that answered, and runSearch() reads the result from
// there. The ticket is checked before each try, so a stopped search does not use up the remaining
// ones.
bool DeviceSession::probeAddress(std::uint8_t address, std::uint32_t ticket,
                                 const SearchTiming& timing) {
    link_.setAddress(address);
    for (int attempt = 0; attempt < timing.triesPerAddress && searchGoesOn(ticket); ++attempt) {
        if (link_.readExact(link::kRegTypeCaps, 1, timing.probeTimeout).ok()) return true;
        clock_.sleepFor(50ms);
    }
    return false;
}

bool DeviceSession::search(int mode, const SearchTiming& timing) {
    return runSearch(mode, takeSearchTicket(), timing);
}

// True leaves the link's address and the speed and format indexes at the device found. False means
// either that the range is exhausted or that the search was stopped; runSearch() tells the two
// apart.
bool DeviceSession::searchPass(int mode, std::uint32_t ticket, const SearchTiming& timing,
                               bool fast, bool lineFixed) {
    static constexpr int kSpeedOrder[] = {1, 4, 3, 2, 0};
    static constexpr int kFormatOrder[] = {0, 3, 1, 2};
    // n is the last index, not the count, as the loop below includes it. Mode 0 covers F0 to F8,
    // mode 1 D0 to D7 with F9 in place of D8 at index 8, and mode 2 all 256 values.
    const int n = mode == 2 ? 255 : 8;
    const int base = mode == 0 ? 0xF0 : mode == 1 ? 0xD0 : 0x00;
    ProbeTiming probeTiming;
    probeTiming.margin = timing.margin;
    probeTiming.answerTime = timing.probeTimeout;
    LineProbe probe(link_, clock_, probeTiming);
    probe.setStopCheck([this, ticket] { return !searchGoesOn(ticket); });
    // An answer that came late still names its device: the address field shows it.
    auto foundLate = [&](const std::optional<ProbeResult>& late) {
        if (!late || late->outcome != ProbeOutcome::Answered) return false;
        link_.setAddress(late->address);
        events_.searchAddress(late->address);
        return true;
    };
    const int speeds = lineFixed ? 1 : 5;
    const int formats = lineFixed ? 1 : 4;
    for (int s = 0; s < speeds && searchGoesOn(ticket); ++s) {
        for (int f = 0; f < formats && searchGoesOn(ticket); ++f) {
            if (!lineFixed) applyLineSettings(kSpeedOrder[s], kFormatOrder[f]);
            events_.searchLine(speedIndex_, formatIndex_);
            clock_.sleepFor(50ms);
            probe.startLine(port_.settings());
            for (int k = 0; k <= n && searchGoesOn(ticket); ++k) {
                // Checked before the next address is shown or probed: if F2 answers late while the
                // loop has reached F3, the search must end at F2.
                if (fast && foundLate(probe.takeLateAnswer())) return true;
                // With n = 8, the second speed (s = 1), third format (f = 2) and k = 3 give (4 +
                // 2) * 8 + 3 = 51 of 160. The last step of one line has the same value as the
                // first of the next, so the final step is exactly 160.
                events_.progressStep((s * 4 + f) * n + k);
                const auto address =
                    static_cast<std::uint8_t>(mode == 1 && k == 8 ? 0xF9 : base + k);
                events_.searchAddress(address);
                if (fast ? probe.probe(address).outcome == ProbeOutcome::Answered
                         : probeAddress(address, ticket, timing))
                    return true;
            }
            // After the last address no further loop round would pick up a late answer, so it is
            // collected here before the line changes.
            if (fast && foundLate(probe.finishLine())) return true;
        }
    }
    return false;
}

bool DeviceSession::runSearch(int mode, std::uint32_t ticket, const SearchTiming& timing) {
    state_.deviceFound = false;
    // pollTick() calls poll() only while this flag is set, so clearing it keeps polling off the
    // addresses being tried.
    state_.linkIdle = false;
    const std::uint8_t savedAddress = link_.address();
    const int savedSpeed = speedIndex_;
    const int savedFormat = formatIndex_;
    events_.searchStarted();
    if (mode == 0)
        events_.info(
            tr2("Поиск по адресам F0-F8. Ждите...", "Search on addresses F0-F8. Please wait..."));
    else if (mode == 1)
        events_.info(tr2("Поиск по адресам D0-D7,F9. Ждите...",
                         "Search on addresses D0-D7,F9. Please wait..."));
    else
        events_.info(
            tr2("Поиск по всем адресам. Ждите...", "Search on all addresses. Please wait..."));
    // A raw network port's line is fixed at its server: the addresses are tried at the
    // line it has (or the port row says it has), nothing else.
    const bool lineFixed = addressesOnly(tr2("Поиск: ", "Search: "));
    clock_.sleepFor(50ms);

    const int n = mode == 2 ? 255 : 8;
    const int lines = lineFixed ? 1 : 20;
    bool found = false;
    // Pass 0 is the fast one. Without timing.fastPass the loop starts at 1, so only the slow pass
    // runs and no repeat is announced.
    for (int pass = timing.fastPass ? 0 : 1; pass < 2 && !found && searchGoesOn(ticket); ++pass) {
        if (pass == 1 && timing.fastPass)
            events_.info(tr2("Повторный поиск с увеличенным временем ожидания...",
                             "Searching again with longer waits..."));
        events_.progressStart(lines * n);
        found = searchPass(mode, ticket, timing, pass == 0, lineFixed);
    }
    events_.progressEnd();
    if (found) {
        state_.deviceFound = true;
        char text[96];
        std::snprintf(text, sizeof text,
                      tr2("Найден адрес = %02X, скорость-%d", "Found address = %02X, speed-%d"),
                      link_.address(), platform::speedFromIndex(speedIndex_));
        events_.success(text);
    } else {
        const bool stopped = !searchGoesOn(ticket);
        link_.setAddress(savedAddress);
        events_.searchAddress(savedAddress);
        applyLineSettings(savedSpeed, savedFormat);
        // Reports the members, not the saved values, because applyLineSettings() can refuse the
        // request on a fixed line and show that line instead.
        events_.searchLine(speedIndex_, formatIndex_);
        if (stopped)
            events_.info(tr2("Поиск остановлен", "Search stopped"));
        else
            events_.error(tr2("Поиск не дал результата", "Search returned no result"));
    }
    // A found address is not yet a connected device; connectionSequence() sets this flag after
    // identification.
    state_.deviceConnected = false;
    state_.linkIdle = true;
    events_.searchFinished(found);
    return found;
}

}  // namespace zr::session
