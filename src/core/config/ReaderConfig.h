#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "core/config/ConfigRegisters.h"
#include "core/config/RegisterWords.h"

namespace zr::config {

// The readers' configuration block, registers 0032..0038, as typed fields. The output
// modes keep the value as stored, even one above the 18 known modes.
struct ReaderConfig {
    // Register 0032; bits 10..13 are written as 0.
    std::array<std::uint8_t, 2> mode{0, 0};      // bits 0..3 + bit 8, bits 4..7 + bit 9
    std::array<bool, 2> inverted{false, false};  // bits 14, 15: cbOK1, cbOK2

    InterfaceWord port{kDefaultReaderAddress, 1, 0};  // 0033
    CardReading cards;                                // 0034

    // The values are interleaved by value: 0035 value 1 of output 1, 0036 value 1 of
    // output 2, 0037 value 2 of output 1, 0038 value 2 of output 2.
    std::array<std::uint16_t, 2> value1{0, 0};  // by output
    std::array<std::uint16_t, 2> value2{0, 0};

    bool operator==(const ReaderConfig&) const = default;
};

// The block as it travels: every register high byte first.
std::array<std::uint8_t, kReaderBlockBytes> encodeReaderConfig(const ReaderConfig& config);
// nullopt unless exactly 14 bytes are given.
std::optional<ReaderConfig> decodeReaderConfig(std::span<const std::uint8_t> block);

}  // namespace zr::config
