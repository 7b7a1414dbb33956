#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zr::app {

// What the command line asks of the desktop program.
struct StartOptions {
    // First argument "write": production tag-writing mode.
    bool writeMode = false;
    // First argument "decode": the decoder menu item is shown.
    bool decoderMenu = false;
    // --screenshot DIR [--delay MS]: run offscreen, then save a picture of every page.
    std::string screenshotFolder;
    int screenshotDelayMs = 0;
    // --help (-h), --version: print and end, before any window or display is opened.
    bool help = false;
    bool version = false;
    // The words as given, for a restart that keeps the mode the program was started in.
    std::vector<std::string> arguments;
};

// The mode word counts only as the first argument and only spelt exactly so ("Write"
// selects nothing); other words are ignored. Nullopt with `error` set for a malformed
// --screenshot or --delay.
std::optional<StartOptions> parseStartOptions(const std::vector<std::string>& args,
                                              std::string& error);

extern const char* const kStartUsage;

}  // namespace zr::app
