#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/app/Log.h"
#include "core/link/ModbusLink.h"
#include "core/platform/LineSettings.h"
#include "core/platform/Port.h"

namespace zr::cli {

// Exit codes of every command.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // the device or a file failed
inline constexpr int kExitUsage = 2;

struct GlobalOptions {
    std::string port;  // empty: the first port the system lists; or a network address
    std::uint8_t address = 0xF0;
    platform::LineSettings line{19200, platform::FrameFormat::N1};
    std::string language = "en";  // "en" or "ru"; without --lang, from the locale
    bool json = false;            // --json: results as one JSON document (or JSON Lines)
};

// The language of the locale: LC_ALL, else LC_MESSAGES, else LANG (the first one set and
// not empty); a value starting with "ru" gives "ru", anything else "en".
std::string localeLanguage();

// Log lines go to standard error, one per line; results go to standard output.
class StderrLog final : public app::Log {
  public:
    void write(const std::string& text, int colour) override;
};

// What a command works with: the options, the port, the Modbus link and the log.
class CliContext {
  public:
    explicit CliContext(GlobalOptions options);

    // Opens the chosen port with the chosen line settings; logs why when it cannot.
    bool openPort();
    // The port to use: the one given, else the first the system lists; empty (logged)
    // when there is none.
    std::string portPath();
    int speedIndex() const;
    // What the exchanges were tried with, for the message when no device answers:
    // "port /dev/ttyUSB0, address F0, 19200 bit/s, 8N1".
    std::string lineDescription() const;

    GlobalOptions options;
    std::string portInUse;  // the path openPort() opened
    platform::Port port;
    link::ModbusLink link;
    StderrLog log;
};

// Parses the global options in front of the command ("--" ends them too); the rest is
// left in `rest`.
// Returns nullopt with `error` set on a usage error.
std::optional<GlobalOptions> parseGlobalOptions(const std::vector<std::string>& args,
                                                std::vector<std::string>& rest, std::string& error);

// "--" ends the options, as in every POSIX tool: the words after the first "--" are
// operands, even those that start with "-" (a card text "-0", a file "-list.csv").
struct CommandWords {
    std::vector<std::string> words;     // before "--": options, their values and operands
    std::vector<std::string> operands;  // after it
};
CommandWords splitAtEndOfOptions(const std::vector<std::string>& args);
// The words with the first "--" left out, for what takes no options of its own.
std::vector<std::string> withoutEndOfOptions(const std::vector<std::string>& args);

// Strict parsers of what the commands take: digits only, no sign, no blanks, no
// trailing text. A register is 1 to 4 hexadecimal digits.
std::optional<std::uint16_t> parseRegister(const std::string& text);
std::optional<std::vector<std::uint8_t>> parseHexBytes(const std::string& text);
std::string toHex(const std::vector<std::uint8_t>& bytes);

}  // namespace zr::cli
