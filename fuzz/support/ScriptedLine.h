#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/platform/Transport.h"

namespace zr::fuzz {

// The device's end of the line, played from fuzzer bytes: every request gets the next
// answer of the script, whatever it asked. An answer is a control byte, a length byte
// and that many bytes; the control byte can make the answer well-formed where random
// bytes seldom are, so that the fuzzer gets past the frame check to what reads the data:
//   bit 0  byte 0 becomes the address of the request
//   bit 1  byte 1 becomes the function code of the request
//   bit 2  the Modbus CRC-16 of the bytes is appended; in a read answer whose byte count
//          is smaller than its data, after the bytes the count covers (the rest pads
//          the answer to the length asked for)
//   bit 3  the loader's CRC-8 of the bytes is appended
//   bit 4  the request cannot be written (the adapter was pulled)
// When the script runs out the device is silent.
class ScriptedLine final : public platform::Transport {
  public:
    explicit ScriptedLine(std::span<const std::uint8_t> script) : script_(script) {}

    bool isOpen() const override { return true; }
    // A new request begins: whatever is left of the last answer is dropped.
    void purge() override;
    bool write(std::span<const std::uint8_t> bytes) override;
    std::size_t read(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) override;

    // The requests written so far, in order.
    const std::vector<std::vector<std::uint8_t>>& requests() const { return requests_; }

  private:
    std::span<const std::uint8_t> script_;
    std::uint8_t control_ = 0;
    std::vector<std::uint8_t> answer_;
    std::size_t readPos_ = 0;
    bool answerReady_ = false;
    std::vector<std::vector<std::uint8_t>> requests_;
};

}  // namespace zr::fuzz
