#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zr::scripts {

// A command script as something to send: every "MODBUSOUT=" line a function-16 write,
// every "MODBUSIN=" line a function-3 read, at the line's own device address. Comment
// lines ("//...") and blank lines carry nothing.

enum class ScriptCommandKind { Write, Read };

struct ScriptCommand {
    int line = 0;  // counted from 1
    ScriptCommandKind kind = ScriptCommandKind::Write;
    std::uint8_t address = 0;
    std::uint16_t reg = 0;
    std::uint16_t byteCount = 0;  // always even: whole registers
    std::chrono::milliseconds timeout{0};
    // A write: the data to send. A read written as an answer (address, register, byte
    // count, data): the data the device must answer with; empty for a plain read.
    std::vector<std::uint8_t> data;

    std::uint16_t registerCount() const { return byteCount / 2; }
};

struct ScriptProblem {
    int line = 0;
    std::string message;  // in the language of the run
};

struct ParsedScript {
    std::vector<ScriptCommand> commands;
    // Lines of the export's template (register XXXX), which wait for the user to put in
    // the register of the command wanted: left out, and told.
    std::vector<int> templateLines;
    std::vector<ScriptProblem> problems;
    bool ok() const { return problems.empty(); }
};

// The limits a line is held to: what one Modbus request can carry.
inline constexpr std::uint16_t kMaxWriteBytes = 246;  // 123 registers
inline constexpr std::uint16_t kMaxReadBytes = 250;   // 125 registers
inline constexpr int kMaxTimeoutMs = 60000;
// A read line gives no time-out of its own.
inline constexpr std::chrono::milliseconds kReadTimeout{1000};

// Checks every line of a script file (Windows-1251 or UTF-8 text, CR LF or LF).
ParsedScript parseScript(std::string_view file);

}  // namespace zr::scripts
