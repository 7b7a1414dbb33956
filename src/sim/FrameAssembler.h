#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "core/link/ModbusFrame.h"

namespace zr::sim {

// Cuts the byte stream that reaches the device into request frames: Modbus frames by
// their function code and byte count, loader frames by their length field. Bytes that
// cannot start a frame are dropped; the caller resets it after a silent gap on the line.
class FrameAssembler {
public:
    void push(std::span<const std::uint8_t> bytes);
    // The next whole frame, or nullopt while more bytes are needed.
    std::optional<link::Bytes> next();
    void reset() { buffer_.clear(); }
    bool empty() const { return buffer_.empty(); }

private:
    std::optional<std::size_t> frameLength() const;

    link::Bytes buffer_;
};

}  // namespace zr::sim
