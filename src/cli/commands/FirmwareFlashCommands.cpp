// fw search: the search for a device stuck in its firmware loader, and flashing it.
#include <chrono>
#include <cstdio>
#include <iostream>

#include "cli/commands/FirmwareCommands.h"
#include "cli/commands/SessionCommands.h"
#include "core/app/Language.h"
#include "core/firmware/ImageFileReader.h"
#include "core/session/DeviceSession.h"

namespace zr::cli {

using app::tr2;
using namespace std::chrono_literals;

namespace {
// Spacing on a fixed timetable, not a pause added after each probe.
constexpr auto kProbeInterval = 50ms;
}  // namespace

// Parses the options, opens the port, probes until a loader answers or the time is up, then prints
// its address and type. Without --flash a found loader is already success; with it, the exit code
// is that of flashWith.
int runSearchLoader(CliContext& c, std::vector<std::string> args) {
    std::optional<std::string> seconds;
    std::optional<std::string> flashFile;
    std::optional<std::string> type;
    if (!takeOption(args, "--seconds", seconds) || !takeOption(args, "--flash", flashFile) ||
        !takeOption(args, "--type", type) || !withoutEndOfOptions(args).empty())
        return kExitUsage;
    // An absent option gives 30 seconds, while a malformed or out-of-range one gives nullopt, so
    // "--seconds 0" is a usage error and not a search that ends at once.
    const auto limit = seconds ? decimalIn(*seconds, 1, 86400) : 30L;
    // 0 means that no type was given; the user cannot enter it, since the accepted range starts at
    // 1.
    const auto typeOption = type ? decimalIn(*type, 1, 255) : 0L;
    if (!limit || !typeOption) return kExitUsage;
    // Stops on a missing file before the port is opened, so a mistyped path does not cost a whole
    // search. Other faults in the image come up in imageFor, once the type is known.
    if (flashFile &&
        firmware::readImageFile(*flashFile).status == firmware::ImageFileRead::Status::Missing) {
        c.log.error(tr2("Файл не существует", "File does not exist"));
        return kExitFailure;
    }

    link::LinkState state;
    FlashEvents events(c.log);
    auto& clock = platform::Clock::system();
    session::DeviceSession s(state, clock, events);
    if (!openSession(c, s) || !s.prepareLoaderSearch()) return kExitFailure;
    const auto deadline = clock.now() + std::chrono::seconds(*limit);
    std::optional<link::SearchAnswer> found;
    auto next = clock.now();
    // The deadline is tested only between probes, so an answer to a probe that runs past it still
    // counts.
    while (!found && clock.now() < deadline) {
        found = s.loaderSearchProbe();
        // The target time moves on by 50 ms per probe whatever the probe took. A 20 ms probe is
        // followed by 30 ms of sleep; a 70 ms one by none, and if the next then takes 10 ms the
        // sleep is 20 ms, back on the timetable at 100 ms.
        next += kProbeInterval;
        const auto now = clock.now();
        if (!found && next > now)
            clock.sleepFor(std::chrono::duration_cast<std::chrono::milliseconds>(next - now));
    }
    if (!found) {
        c.log.error(tr2("Поиск не дал результата", "Search returned no result"));
        return kExitFailure;
    }
    char line[48];
    std::snprintf(line, sizeof line, "addr=%02X type=%d", found->address, found->typeCode);
    std::cout << line << std::endl;
    if (!flashFile) return kExitOk;

    // A loader that does not say its type takes the one given on the command line.
    const std::uint8_t typeCode =
        found->typeCode != 0 ? found->typeCode : static_cast<std::uint8_t>(*typeOption);
    // No serial number has been read at this point, so the image is checked for serial number 0.
    const auto image = imageFor(c, *flashFile, {typeCode, 0});
    if (!image) return kExitFailure;
    return flashWith(s, *image);
}

}  // namespace zr::cli
