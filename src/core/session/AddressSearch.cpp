// The address and speed search of the device session: every speed, frame format and
// address of a range until a device answers the type register.
#include <cstdio>

#include "core/app/Language.h"
#include "core/link/Identification.h"
#include "core/link/PortMessages.h"
#include "core/session/DeviceSession.h"

namespace zr::session {

using app::tr2;
using namespace std::chrono_literals;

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

bool DeviceSession::runSearch(int mode, std::uint32_t ticket, const SearchTiming& timing) {
    static constexpr int kSpeedOrder[] = {1, 4, 3, 2, 0};
    static constexpr int kFormatOrder[] = {0, 3, 1, 2};
    state_.deviceFound = false;
    state_.linkIdle = false;
    const std::uint8_t savedAddress = link_.address();
    const int savedSpeed = speedIndex_;
    const int savedFormat = formatIndex_;
    events_.searchStarted();
    if (mode == 0)
        events_.info(tr2("Поиск по адресам F0-F8. Ждите...", "Search on addresses F0-F8. Please wait..."));
    else if (mode == 1)
        events_.info(tr2("Поиск по адресам D0-D7,F9. Ждите...", "Search on addresses D0-D7,F9. Please wait..."));
    else
        events_.info(tr2("Поиск по всем адресам. Ждите...", "Search on all addresses. Please wait..."));
    // A raw network port's line is fixed at its server: one pass over the addresses at
    // the line it has (or the port row says it has).
    const bool lineFixed = !link_.transport().lineControl().settable;
    if (lineFixed) {
        events_.info(tr2("Поиск: ", "Search: ") + link::fixedLineText() +
                     tr2(", перебираются только адреса", ", only the addresses are tried"));
        showFixedLine();
    }
    const int speeds = lineFixed ? 1 : 5;
    const int formats = lineFixed ? 1 : 4;
    clock_.sleepFor(50ms);

    const int n = mode == 2 ? 255 : 8;
    const int base = mode == 0 ? 0xF0 : mode == 1 ? 0xD0 : 0x00;
    events_.progressStart(speeds * formats * n);
    bool found = false;
    for (int s = 0; s < speeds && !found && searchGoesOn(ticket); ++s) {
        for (int f = 0; f < formats && !found && searchGoesOn(ticket); ++f) {
            if (!lineFixed) applyLineSettings(kSpeedOrder[s], kFormatOrder[f]);
            events_.searchLine(speedIndex_, formatIndex_);
            clock_.sleepFor(50ms);
            for (int k = 0; k <= n && !found && searchGoesOn(ticket); ++k) {
                events_.progressStep((s * 4 + f) * n + k);
                const auto address = static_cast<std::uint8_t>(mode == 1 && k == 8 ? 0xF9 : base + k);
                events_.searchAddress(address);
                found = probeAddress(address, ticket, timing);
            }
        }
    }
    events_.progressEnd();
    if (found) {
        state_.deviceFound = true;
        char text[96];
        std::snprintf(text, sizeof text, tr2("Найден адрес = %02X, скорость-%d", "Found address = %02X, speed-%d"),
                      link_.address(), platform::speedFromIndex(speedIndex_));
        events_.success(text);
    } else {
        const bool stopped = !searchGoesOn(ticket);
        link_.setAddress(savedAddress);
        events_.searchAddress(savedAddress);
        applyLineSettings(savedSpeed, savedFormat);
        events_.searchLine(speedIndex_, formatIndex_);
        if (stopped)
            events_.info(tr2("Поиск остановлен", "Search stopped"));
        else
            events_.error(tr2("Поиск не дал результата", "Search returned no result"));
    }
    state_.deviceConnected = false;
    state_.linkIdle = true;
    events_.searchFinished(found);
    return found;
}

}  // namespace zr::session
