#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

#include "core/link/ModbusFrame.h"
#include "core/link/ModbusLink.h"
#include "core/platform/Clock.h"
#include "core/scripts/DecoderBlocks.h"
#include "core/scripts/ScriptFile.h"

namespace zr::scripts {

// Who watches a run: progress after every command, and what each read brought back.
class ScriptRunObserver {
  public:
    virtual ~ScriptRunObserver() = default;
    virtual void commandDone(std::size_t /*done*/, std::size_t /*total*/) {}
    virtual void answerRead(const ScriptCommand& /*command*/,
                            std::span<const std::uint8_t> /*data*/) {}
};

struct ScriptRunResult {
    std::size_t done = 0;                  // commands the device took
    std::optional<ScriptProblem> failure;  // the line the run stopped at, and why
    bool ok() const { return !failure; }
};

// Sends the commands in order, each at its line's address with its line's time-out, a
// short pause between them. The first exchange that fails (no answer, an answer that
// does not validate, a read whose data differs from the data its line expects) stops
// the run. The link's address is put back afterwards.
ScriptRunResult runScript(link::ModbusLink& link, platform::Clock& clock,
                          std::span<const ScriptCommand> commands, ScriptRunObserver& observer);

// The request frame of a command.
link::Bytes commandFrame(const ScriptCommand& command);

// What a read brought back, in the answer form the decoder takes:
// "MODBUSIN=F0,0050,2,0001;".
std::string answerLine(const ScriptCommand& command, std::span<const std::uint8_t> data);

// The family whose register table explains a script's lines: a write of the whole
// configuration block tells it by its length (28 bytes the fuelling controllers, 14 the
// readers); None when the script has no such line.
DecoderFamily scriptDecoderFamily(std::span<const ScriptCommand> commands);

// What a dry run shows of a command: the request as it would go out, then what its
// line means.
std::string dryRunText(const ScriptCommand& command, DecoderFamily family);

}  // namespace zr::scripts
