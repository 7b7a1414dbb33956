/*
 * Turns the words of the command line into StartOptions in a single pass and acts on none of them.
 * The first word is also tested as the mode; options may stand anywhere. A malformed option ends
 * the parse with a message in `error`.
 */
#include "core/app/StartOptions.h"

#include <charconv>

namespace zr::app {

const char* const kStartUsage =
    "usage: zrconf [write|decode] [--screenshot DIR [--delay MS]]\n"
    "       zrconf --help | --version\n"
    "  write            production mode: write serial identifiers into magnetic tags\n"
    "  decode           show the Modbus decoder in the menu\n"
    "  --screenshot DIR start without a display, run for MS milliseconds (default 0),\n"
    "                   save every page and the decoder window as DIR/<page>.png, exit\n"
    "  -h, --help       print this text and exit\n"
    "  --version        print the version and exit\n";

std::optional<StartOptions> parseStartOptions(const std::vector<std::string>& args,
                                              std::string& error) {
    StartOptions o;
    o.arguments = args;
    if (!args.empty()) {
        // The words must come without the program's own name, as the mode is looked for at index
        // 0.
        o.writeMode = args[0] == "write";
        o.decoderMenu = args[0] == "decode";
    }
    bool delayGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") o.help = true;
        if (args[i] == "--version") o.version = true;
        if (args[i] == "--screenshot" || args[i] == "--delay") {
            // The next word is taken as the value whatever it looks like: "--screenshot --help"
            // names a folder "--help" and asks for no help.
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                error = args[i] + " needs a value";
                return std::nullopt;
            }
            // Stepping `i` here keeps the value from being read as an option in the next round;
            // the option itself is now at `i - 1`.
            const std::string& value = args[++i];
            if (args[i - 1] == "--screenshot") {
                o.screenshotFolder = value;
                continue;
            }
            int ms = 0;
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), ms);
            // The whole word has to be a number: "500" passes, "500ms", "-5" and a number too
            // large for int do not.
            if (ec != std::errc() || end != value.data() + value.size() || ms < 0) {
                error = "--delay needs a number of milliseconds, not " + value;
                return std::nullopt;
            }
            o.screenshotDelayMs = ms;
            delayGiven = true;
        }
    }
    // Tested after the loop, so that --delay may come before --screenshot. The flag is needed
    // because "--delay 0" leaves the same value as no --delay.
    if (delayGiven && o.screenshotFolder.empty()) {
        error = "--delay goes with --screenshot";
        return std::nullopt;
    }
    return o;
}

}  // namespace zr::app
