/*
 * Turns parsed script commands into link traffic, or into a preview that sends nothing.
 * runScript() hands the commands to send() one by one, reports through the observer and stops at
 * the first failure. dryRunText() builds the frame with commandFrame(), parses it again for the
 * description and has the decoder explain the command. The decoder takes a script line, so the
 * preview rebuilds one, through answerLine() for a read.
 */
#include "core/scripts/ScriptRunner.h"

#include <algorithm>

#include "core/app/Language.h"
#include "core/config/ConfigRegisters.h"
#include "core/platform/HexText.h"
#include "core/scripts/CommandDecoder.h"
#include "core/scripts/Printed.h"

namespace zr::scripts {

namespace {

using app::tr2;

// The pause between two commands: the program's own writes leave the device as much.
constexpr platform::Millis kPause{20};

// Leaves the link at the command's address, which is why runScript() saves the earlier one first.
// For a read, c.data is only the expected answer and is not sent.
link::Exchange send(link::ModbusLink& link, const ScriptCommand& c) {
    link.setAddress(c.address);
    if (c.kind == ScriptCommandKind::Write) return link.writeRegisters(c.reg, c.data, c.timeout);
    return link.readRegisters(c.reg, c.registerCount(), c.timeout);
}

std::string spacedHex(std::span<const std::uint8_t> bytes) {
    std::string text;
    for (std::uint8_t b : bytes) text += printed(text.empty() ? "%02x" : " %02x", b);
    return text;
}

}  // namespace

link::Bytes commandFrame(const ScriptCommand& c) {
    if (c.kind == ScriptCommandKind::Write)
        return link::buildWriteRequest(c.address, c.reg, c.data);
    return link::buildReadRequest(c.address, c.reg, c.registerCount());
}

// The count is taken from data, not from the command, so it fits both a real answer and the
// expected bytes that dryRunText() passes.
std::string answerLine(const ScriptCommand& c, std::span<const std::uint8_t> data) {
    return printed("MODBUSIN=%02X,%04X,%d,", c.address, c.reg, static_cast<int>(data.size())) +
           platform::toHex(data) + ";";
}

ScriptRunResult runScript(link::ModbusLink& link, platform::Clock& clock,
                          std::span<const ScriptCommand> commands, ScriptRunObserver& observer) {
    const std::uint8_t address = link.address();
    ScriptRunResult r;
    for (const ScriptCommand& c : commands) {
        // A failure leaves the loop, so done is zero only for the first command, which goes out
        // without a pause.
        if (r.done > 0) clock.sleepFor(kPause);
        const link::Exchange e = send(link, c);
        if (!e.ok()) {
            r.failure = {c.line, link::userText(e.error) + " (" +
                                     link::describe(e.error, e.exceptionCode) + ")"};
            break;
        }
        if (c.kind == ScriptCommandKind::Read) {
            observer.answerRead(c, e.data);
            // The observer has already seen the answer, even one that does not match. Length
            // counts too: 0001 expected against 00010000 received is a mismatch.
            if (!c.data.empty() && !std::ranges::equal(c.data, e.data)) {
                r.failure = {
                    c.line,
                    printed(tr2("прибор ответил %s, а строка ожидает %s",
                                "the device answered %s where the line expects %s"),
                            platform::toHex(e.data).c_str(), platform::toHex(c.data).c_str())};
                break;
            }
        }
        ++r.done;
        observer.commandDone(r.done, commands.size());
    }
    // Both failures break out of the loop instead of returning, so the address is restored for
    // them too.
    link.setAddress(address);
    return r;
}

DecoderFamily scriptDecoderFamily(std::span<const ScriptCommand> commands) {
    for (const ScriptCommand& c : commands) {
        if (c.kind != ScriptCommandKind::Write || c.reg != config::kRegConfig) continue;
        // The first block write with a known length decides; one of another length is passed over
        // and the scan goes on.
        if (c.byteCount == config::kFuelBlockBytes) return DecoderFamily::FuelController;
        if (c.byteCount == config::kReaderBlockBytes) return DecoderFamily::CardReader;
    }
    return DecoderFamily::None;
}

std::string dryRunText(const ScriptCommand& c, DecoderFamily family) {
    // What goes out is described from the frame itself, read back as a device reads it.
    const link::Bytes frame = commandFrame(c);
    // If the frame does not parse, the description is left out and the raw bytes below still
    // appear.
    const auto request = link::parseRequest(frame);
    std::string out = printed(tr2("строка %d: ", "line %d: "), c.line);
    if (request) {
        const bool write = request->function == link::kWriteMultiple;
        const unsigned last = request->reg + request->count - 1u;
        if (request->count == 1)
            out += printed(write ? tr2("запись регистра %04X", "write register %04X")
                                 : tr2("чтение регистра %04X", "read register %04X"),
                           request->reg);
        else
            out += printed(write ? tr2("запись регистров %04X-%04X", "write registers %04X-%04X")
                                 : tr2("чтение регистров %04X-%04X", "read registers %04X-%04X"),
                           request->reg, last);
        out +=
            printed(tr2(" по адресу %02X, ожидание %d мс\n", " at address %02X, time-out %d ms\n"),
                    request->address, static_cast<int>(c.timeout.count()));
    }
    out += "  " + spacedHex(frame) + "\n";
    if (c.kind == ScriptCommandKind::Read && c.data.empty()) return out;
    // The line's meaning, from the command as it goes out (blanks a line may have
    // around its fields are no part of it), without the heading: the first line above
    // names the address.
    const std::string line = c.kind == ScriptCommandKind::Read
                                 ? answerLine(c, c.data)
                                 : printed("MODBUSOUT=%02x,%x,%d,%d,", c.address, c.reg,
                                           int{c.byteCount}, static_cast<int>(c.timeout.count())) +
                                       platform::toHex(c.data) + ";";
    const std::string meaning = decodeCommandLine(line, family).text;
    // Drops the heading and indents the rest, turning CR LF into LF. For "H\r\nA\r\nB" start is 3,
    // so "A" is taken up to 4, then "B" from 6 to the end at 7. A text of one line has no line
    // break, so start becomes its size and nothing is added.
    std::size_t start = meaning.find("\r\n");
    start = start == std::string::npos ? meaning.size() : start + 2;
    while (start < meaning.size()) {
        std::size_t end = meaning.find("\r\n", start);
        if (end == std::string::npos) end = meaning.size();
        out += "    " + meaning.substr(start, end - start) + "\n";
        start = end + 2;
    }
    return out;
}

}  // namespace zr::scripts
