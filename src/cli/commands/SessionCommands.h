#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cli/CliContext.h"
#include "core/session/DeviceSession.h"

namespace zr::cli {

// Opens the session's port at the chosen line settings and address; logs why when it cannot.
bool openSession(CliContext& context, session::DeviceSession& session);
// Polls every 200 ms, as the window's timer does, until `keepGoing` says no or the user
// interrupts (Ctrl+C, SIGTERM).
void pollEvery200ms(session::DeviceSession& session, platform::Clock& clock, const std::function<bool()>& keepGoing);

// watch [--seconds N]: identify, then poll every 200 ms, printing each new card as the
// new-card list shows it (and the clock and counter of a fuel controller when they change).
int runWatch(CliContext& context, const std::vector<std::string>& args);
// search --mode 0|1|2: the address and speed search; prints addr=HH baud=N format=8XN.
int runSearch(CliContext& context, const std::vector<std::string>& args);

}  // namespace zr::cli
