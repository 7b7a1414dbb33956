#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "core/link/LoaderFrame.h"
#include "core/platform/Clock.h"
#include "core/platform/Transport.h"

namespace zr::firmware {

// How one loader exchange ended; the numbers are those of the flashing messages.
enum class LoaderFailure {
    None = 0,
    WrongAnswer = 1,  // a valid answer of the wrong command or status
    Invalid = 2,      // bytes arrived but failed the frame checks
    Silent = 3,       // nothing arrived, or the request could not be written
};

struct LoaderReply {
    LoaderFailure failure = LoaderFailure::Silent;
    link::LoaderAnswer answer;  // when the frame checks passed
};

// The loader's commands on the device line: purge, write the frame, collect the answer
// until it is in or the time-out passes. Holds no port: it talks through a Transport.
class LoaderExchange {
  public:
    LoaderExchange(platform::Transport& transport, platform::Clock& clock)
        : transport_(transport), clock_(clock) {}

    // Sends `command` with `payload` to `address` and collects up to `expected` bytes.
    // `expected` 0 takes the answer's own length field (at most 1024 bytes) instead, so
    // that an answer of unknown size is taken the moment it is complete.
    LoaderReply exchange(std::uint8_t address, std::uint8_t command,
                         std::span<const std::uint8_t> payload, std::size_t expected,
                         std::chrono::milliseconds timeout);

    // A request frame to `address`, stamped with the send time.
    link::Bytes frame(std::uint8_t address, std::uint8_t command,
                      std::span<const std::uint8_t> payload) const;

    // The raw bytes of one exchange: empty when the port is closed, the write failed or
    // nothing arrived. `timeout` counts from the end of the request's transmission: the
    // time the frame takes on the wire at the line's speed and format comes on top.
    link::Bytes transact(std::span<const std::uint8_t> frame, std::size_t expected,
                         std::chrono::milliseconds timeout);

  private:
    link::Bytes collectFramed(std::chrono::milliseconds timeout);

    platform::Transport& transport_;
    platform::Clock& clock_;
};

// The faulty-controller search's probe: the broadcast search command, 9 bytes expected
// within 50 ms. The device's address and type code when a loader answered with the
// search signature.
std::optional<link::SearchAnswer> probeLoader(LoaderExchange& loader);

}  // namespace zr::firmware
