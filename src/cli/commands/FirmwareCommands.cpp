/*
 * Checks firmware image files and flashes them, and holds the option, session and image helpers
 * these commands are built from. runFirmware passes the words after the subcommand on. Its info
 * branch judges a file against a type and serial from the command line, with no device. runFlash
 * identifies the device first, because the image has to be checked against that device's type and
 * serial before flashWith may send it.
 */
#include "cli/commands/FirmwareCommands.h"

#include <unistd.h>

#include <cstdlib>
#include <iostream>

#include "cli/commands/SessionCommands.h"
#include "core/app/Language.h"
#include "core/app/Settings.h"
#include "core/firmware/ImageFileReader.h"
#include "core/link/DeviceType.h"
#include "core/platform/IniFile.h"
#include "core/platform/NumberText.h"
#include "core/platform/Paths.h"
#include "core/session/DeviceSession.h"

namespace zr::cli {

using app::tr2;

namespace {

int runInfo(CliContext& c, std::vector<std::string> args) {
    std::optional<std::string> type;
    std::optional<std::string> serial;
    // Options are taken out before the end-of-options mark is removed, since takeOption stops at
    // that mark. What is left must be exactly the file name.
    if (!takeOption(args, "--type", type) || !takeOption(args, "--serial", serial))
        return kExitUsage;
    args = withoutEndOfOptions(args);
    if (args.size() != 1) return kExitUsage;
    // The type and serial the file is checked against when the options do not name others.
    firmware::ImageTarget target{52, 0};
    if (type) {
        const auto v = decimalIn(*type, 0, 255);
        if (!v) return kExitUsage;
        target.typeCode = static_cast<std::uint8_t>(*v);
    }
    if (serial) {
        const auto v = decimalIn(*serial, 0, 0xFFFFFFFFL);
        if (!v) return kExitUsage;
        target.serial = static_cast<std::uint32_t>(*v);
    }
    const auto read = firmware::readImageFile(args[0]);
    const auto check = firmware::checkImageFile(read, target, c.log);
    // An empty check means there was no readable file to judge. A file that was read but refused
    // goes on, and its details are printed with accepted=no.
    if (!check) {
        c.log.error(read.status == firmware::ImageFileRead::Status::Missing
                        ? tr2("Файл не существует", "File does not exist")
                        : tr2("Файл не читается", "The file cannot be read"));
        return kExitFailure;
    }
    std::cout << "accepted=" << (check->accepted ? "yes" : "no") << "\n"
              << "version=" << check->versionField.value_or("") << "\n"
              << "compile="
              << (check->image && check->image->compileTime
                      ? firmware::formatCompileTime(*check->image->compileTime)
                      : std::string("none"))
              << "\n"
              << "payload=" << check->payloadLength << "\n";
    // An empty refusal text stands for a file meant for another device type, so the reason line is
    // never blank in that case.
    if (!check->accepted)
        std::cout << "reason="
                  << (check->refusal.empty() ? tr2("Прошивка для другого типа прибора",
                                                   "Firmware for another device type")
                                             : check->refusal)
                  << "\n";
    std::cout << std::flush;
    return check->accepted ? kExitOk : kExitFailure;
}

}  // namespace

// Progress is drawn only when stderr is a terminal, so a redirected stderr is not filled with
// carriage returns.
FlashEvents::FlashEvents(app::Log& log) : log_(log), terminal_(::isatty(STDERR_FILENO) == 1) {}

void FlashEvents::progressStart(int maximum) {
    maximum_ = maximum;
    // Shows 0% at once, before the first step is reported.
    progressStep(0);
}

void FlashEvents::progressStep(int position) {
    // The test of maximum_ prevents a division by zero, and 100LL makes the product 64-bit so that
    // large positions do not overflow. Position 30 of 120 shows 25%.
    if (terminal_ && maximum_ > 0)
        std::cerr << "\r" << (100LL * position / maximum_) << "% " << std::flush;
}

void FlashEvents::progressEnd() {
    // Five blanks cover the longest text, "100% ", and the second return leaves the cursor at the
    // start of the line.
    if (terminal_) std::cerr << "\r     \r" << std::flush;
}

// Both bounds are included: with 0 and 255, "255" is taken and "256" gives nullopt. Values above
// 0xFFFFFFFF are refused by the parser whatever max says.
std::optional<std::int64_t> decimalIn(const std::string& text, std::int64_t min, std::int64_t max) {
    const auto v = platform::parseDecimalDigits(text, 0xFFFFFFFFu);
    if (!v || *v < min || *v > max) return std::nullopt;
    return *v;
}

// Takes the first "name value" pair out of args: {"--type", "7", "a.bin"} leaves {"a.bin"}. An
// absent option also returns true, with value unchanged; false means only that the name came last
// without a value. A repeated option stays in args for the caller to refuse.
bool takeOption(std::vector<std::string>& args, const std::string& name,
                std::optional<std::string>& value) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--") break;  // operands from here on
        if (args[i] != name) continue;
        if (i + 1 >= args.size()) return false;
        value = args[i + 1];
        args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
                   args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
        return true;
    }
    return true;
}

bool takeUpdateOptions(std::vector<std::string>& args, firmware::UpdateServer& server,
                       std::filesystem::path& store) {
    std::optional<std::string> storeOption;
    std::optional<std::string> serverOption;
    if (!takeOption(args, "--store", storeOption) || !takeOption(args, "--server", serverOption))
        return false;
    // The store and the server are chosen independently, so either option can be given without the
    // other.
    store = storeOption ? std::filesystem::path(*storeOption)
                        : firmware::UpdateStore::ofProgram().folder();
    if (!serverOption) {
        // Without --server the address comes from the settings file in the program folder.
        const auto settings = app::readSettings(
            platform::IniFile::load(platform::programFolder() / app::kSettingsFileName));
        server = firmware::updateServerFrom(settings.servers);
        return true;
    }
    server = {};
    // Split at the last colon: "host:8080" gives host and 8080. With no colon, substr(0, npos)
    // takes the whole text and the port keeps its default.
    const auto colon = serverOption->rfind(':');
    server.host = serverOption->substr(0, colon);
    if (colon != std::string::npos) {
        const auto port = decimalIn(serverOption->substr(colon + 1), 1, 65535);
        if (!port) return false;
        server.port = static_cast<int>(*port);
    }
    // Refuses a text such as ":8080", which has a port but no host.
    return !server.host.empty();
}

// Returns the image only if it is accepted for the target. Callers get nullopt both for a file
// that could not be read and for one that was refused.
std::optional<firmware::SelectedImage> imageFor(CliContext& c, const std::string& path,
                                                const firmware::ImageTarget& target) {
    const auto read = firmware::readImageFile(path);
    const auto check = firmware::checkImageFile(read, target, c.log);
    if (!check) {
        c.log.error(read.status == firmware::ImageFileRead::Status::Missing
                        ? tr2("Файл не существует", "File does not exist")
                        : tr2("Файл не читается", "The file cannot be read"));
        return std::nullopt;
    }
    if (!check->accepted) {
        if (check->refusal.empty())
            c.log.error(
                tr2("Прошивка для другого типа прибора", "Firmware for another device type"));
        return std::nullopt;
    }
    return check->image;
}

int flashWith(session::DeviceSession& s, const firmware::SelectedImage& image) {
    const auto result = s.flash(&image);
    if (!result.updated()) return kExitFailure;
    // The new version is read only after updated() has confirmed the flash, and a failed one
    // prints no version line.
    std::cout << "version=" << *result.newVersion << std::endl;
    return kExitOk;
}

// On true the session is open and its link is up, which is what runFlash relies on when it reads
// the identity.
bool identifiedSession(CliContext& c, session::DeviceSession& s) {
    if (!openSession(c, s)) return false;
    s.identify(link::kLinkRestartAttempts);
    if (s.state().linkUp) return true;
    c.log.error(tr2("Устройство не опознано", "No device identified"));
    return false;
}

int runFlash(CliContext& c, const std::vector<std::string>& words) {
    const auto args = withoutEndOfOptions(words);
    if (args.size() != 1) return kExitUsage;
    // The state and the events are declared before the session built on them, so they are
    // destroyed after it.
    link::LinkState state;
    FlashEvents events(c.log);
    session::DeviceSession s(state, platform::Clock::system(), events);
    if (!identifiedSession(c, s)) return kExitFailure;
    const auto image = imageFor(c, args[0], {s.identity().typeCode, s.identity().serial});
    if (!image) return kExitFailure;
    return flashWith(s, *image);
}

int runFirmware(CliContext& c, const std::vector<std::string>& args) {
    if (args.empty()) return kExitUsage;
    // args is known not to be empty here, so begin() + 1 is valid, and a lone subcommand gives an
    // empty list.
    std::vector<std::string> rest(args.begin() + 1, args.end());
    if (args[0] == "info") return runInfo(c, rest);
    if (args[0] == "search") return runSearchLoader(c, rest);
    if (args[0] == "fetch") return runFetch(c, rest);
    if (args[0] == "check") return runCheck(c, rest);
    return kExitUsage;
}

}  // namespace zr::cli
