#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace zr::scripts {

// The register and data of one decoded command line. The values read from the data
// are nullopt where the line did not carry their bytes: the decoder shows nothing for
// bytes it was not given.
struct CommandData {
    std::uint32_t reg = 0;
    int byteCount = 0;
    std::vector<std::uint8_t> bytes;

    // A 16-bit value, high byte first, at byte `at`.
    std::optional<std::uint16_t> word(std::size_t at) const;
    // 32 bits, least-significant byte first, at byte `at`.
    std::optional<std::uint32_t> dword(std::size_t at) const;
    std::optional<float> float32(std::size_t at) const;
    // A 16-bit value, least-significant byte first (the card list header's count).
    std::optional<std::uint16_t> wordLowFirst(std::size_t at) const;

  private:
    bool has(std::size_t at, std::size_t n) const { return at + n <= bytes.size(); }
};

}  // namespace zr::scripts
