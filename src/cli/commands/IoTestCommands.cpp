#include "cli/commands/IoTestCommands.h"

#include <iostream>
#include <string>

#include "cli/DeviceAccess.h"
#include "core/app/Language.h"
#include "core/eventlog/IoTest.h"

namespace zr::cli {

int runIoTest(CliContext& c, const std::vector<std::string>& words) {
    const auto [args, operands] = splitAtEndOfOptions(words);
    if (!operands.empty()) return kExitUsage;
    bool yes = false;
    for (const auto& a : args) {
        if (a != "--yes") return kExitUsage;
        yes = true;
    }
    const auto device = identifyDevice(c);
    if (!device) return kExitFailure;
    const std::uint8_t type = device->identity.typeCode;
    // The capability byte as the device gave it, with the Wiegand bit that some
    // firmware has without saying so.
    const std::uint8_t caps = device->versionRead ? device->features.caps : device->identity.caps;
    eventlog::prepareIoTest(c.link, c.log, type, caps);
    if (!yes) {
        std::cerr << app::tr2("Соедините провода и нажмите Enter",
                              "Connect the wires, then press Enter")
                  << std::endl;
        std::string line;
        if (!std::getline(std::cin, line)) {
            // Nobody answered: leave the device as the test's end would.
            c.link.writeOne(eventlog::kRegTestIo, eventlog::kIoTestEnd,
                            std::chrono::milliseconds(50));
            c.log.error(app::tr2("Тест прерван", "Test cancelled"));
            return kExitFailure;
        }
    }
    const auto result = eventlog::measureIoTest(c.link, c.log, type, caps);
    // Without the inputs read there is no verdict to print.
    if (result.answered) std::cout << "passed=" << (result.passed() ? "yes" : "no") << "\n";
    return result.passed() ? kExitOk : kExitFailure;
}

}  // namespace zr::cli
