#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "core/platform/LineSettings.h"

namespace zr::platform {

// How far the program sets the line's speed and frame format. A local port and an
// RFC 2217 network port take whatever the program asks for; a raw network port's line
// is fixed at its server, and its address may say what it is fixed to.
struct LineControl {
    bool settable = true;
    std::optional<LineSettings> fixedSettings;  // known only when the address gives it
};

// The byte line under the protocols: a serial port in the program, anything that
// moves bytes in a test. One request, one answer, never overlapping.
class Transport {
public:
    virtual ~Transport() = default;

    virtual bool isOpen() const = 0;
    // Drops whatever waits in the input queue, then the output queue.
    virtual void purge() = 0;
    // Writes all bytes; false when not all of them could be written.
    virtual bool write(std::span<const std::uint8_t> bytes) = 0;
    // Reads until buffer.size() bytes are in or the time-out has passed, whichever comes
    // first, and returns how many arrived. Returns the moment the last byte is in.
    virtual std::size_t read(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) = 0;
    // How long `bytes` take to leave on the line once written: a write returns as soon as
    // the driver has the bytes, so a wait for the answer starts that much early. Zero for
    // a line without a speed of its own.
    virtual std::chrono::microseconds sendTime(std::size_t bytes) const {
        (void)bytes;
        return {};
    }

    // What a network between the program and the line adds to every answer: the
    // connection's measured round trip. Nothing for a local port.
    virtual std::chrono::milliseconds roundTrip() const { return std::chrono::milliseconds{0}; }
    // Whether the program may change the line's speed and format, and what they are when
    // it may not.
    virtual LineControl lineControl() const { return {}; }
};

}  // namespace zr::platform
