// fw fetch and fw check: the update-server client from the command line.
#include <iostream>

#include "cli/commands/FirmwareCommands.h"
#include "core/app/Language.h"
#include "core/firmware/UpdateClient.h"
#include "core/session/DeviceSession.h"

namespace zr::cli {

using app::tr2;

namespace {

// The switch has no default, so a compiler can warn when an enumerator is added. Failed and
// unlisted values both reach the final return.
const char* outcomeName(firmware::RefreshOutcome outcome) {
    switch (outcome) {
        case firmware::RefreshOutcome::Current:
            return "current";
        case firmware::RefreshOutcome::Downloaded:
            return "downloaded";
        case firmware::RefreshOutcome::Failed:
            break;
    }
    return "failed";
}

std::string noServerText() {
    return tr2("Сервер обновлений не задан", "No update server configured");
}

}  // namespace

// Refreshes the families one after another and prints a result line for each. Exit code 0 needs
// every family to be current or downloaded.
int runFetch(CliContext& c, std::vector<std::string> args) {
    firmware::UpdateServer server;
    std::filesystem::path storeFolder;
    if (!takeUpdateOptions(args, server, storeFolder) || !withoutEndOfOptions(args).empty())
        return kExitUsage;
    // Fetching has no use without a server, so this is an error here, whereas runCheck carries on
    // without one.
    if (!server.configured()) {
        c.log.error(noServerText());
        return kExitFailure;
    }
    const firmware::UpdateStore store(storeFolder);
    bool allDone = true;
    for (std::string_view base : firmware::kFamilyBaseNames) {
        // Each family gets its own connection, so one family's connection state does not carry
        // over to the next.
        firmware::UpdateConnection connection(server);
        const auto outcome = firmware::refreshFamily(connection, store, base);
        // Once false this stays false, but the loop goes on, so one failed family does not keep
        // the others from being refreshed.
        allDone &= outcome != firmware::RefreshOutcome::Failed;
        std::cout << "family=" << base.substr(0, 4) << " result=" << outcomeName(outcome) << "\n";
    }
    std::cout << std::flush;
    return allDone ? kExitOk : kExitFailure;
}

// Identifies the device before looking for an offer, because the comparison needs its version
// text, serial number and firmware version. Flashing then uses the same open session.
int runCheck(CliContext& c, std::vector<std::string> args) {
    firmware::UpdateServer server;
    std::filesystem::path storeFolder;
    if (!takeUpdateOptions(args, server, storeFolder)) return kExitUsage;
    const auto [answers, operands] = splitAtEndOfOptions(args);
    if (!operands.empty()) return kExitUsage;
    args = answers;
    bool accept = false;
    for (const auto& a : args) {
        if (a == "--yes")
            accept = true;
        else if (a != "--no")
            return kExitUsage;
    }
    // At most one answer is taken, so "--yes --no" and a repeated "--yes" are usage errors. With
    // no answer at all the offer is declined, as with --no.
    if (args.size() > 1) return kExitUsage;

    link::LinkState state;
    FlashEvents events(c.log);
    session::DeviceSession s(state, platform::Clock::system(), events);
    if (!identifiedSession(c, s)) return kExitFailure;
    const firmware::UpdateStore store(storeFolder);
    const firmware::DeviceCheckInput device{s.identity().versionText, s.identity().serial,
                                            s.identity().firmwareVersion};
    firmware::UpdateConnection connection(server);
    // A null connection stands for no configured server; the check is still made, with the store
    // at hand.
    const auto offer =
        firmware::checkDevice(server.configured() ? &connection : nullptr, store, device, c.log);
    // No offer, like a declined one below, is a valid answer and exits with 0. Scripts must read
    // the update= line to tell these apart from a flash that succeeded.
    if (!offer) {
        std::cout << "update=none" << std::endl;
        return kExitOk;
    }
    std::cout << "offer=" << *offer << std::endl;
    if (!accept) {
        std::cout << "update=declined" << std::endl;
        return kExitOk;
    }
    const auto file = store.fileOf(*offer);
    // Checked for the type and serial number of the device just identified, so an image refused
    // for it is never passed on to flashing.
    const auto image = imageFor(c, file->string(), {s.identity().typeCode, s.identity().serial});
    if (!image) return kExitFailure;
    return flashWith(s, *image);
}

}  // namespace zr::cli
