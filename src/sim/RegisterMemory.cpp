/*
 * Keeps 65536 registers as one flat array of 131072 bytes, register r at bytes 2r and 2r+1, beside
 * one bit per register for whether it exists. The word and dword accessors differ only in the byte
 * order they use over that array. None of the accessors looks at held_, so a caller that must
 * refuse an absent register asks holds() first.
 */
#include "sim/RegisterMemory.h"

namespace zr::sim {

RegisterMemory::RegisterMemory() : bytes_(65536u * 2u, 0) {}

void RegisterMemory::hold(std::uint16_t first, std::uint16_t count) {
    // The 32-bit counter keeps first + count from wrapping: hold(65535, 2) marks register 65535
    // and stops.
    for (std::uint32_t r = first; r < std::uint32_t{first} + count && r < 65536u; ++r) held_.set(r);
}

bool RegisterMemory::holds(std::uint16_t first, std::uint16_t count) const {
    if (count == 0 || std::uint32_t{first} + count > 65536u) return false;
    for (std::uint32_t r = first; r < std::uint32_t{first} + count; ++r)
        if (!held_.test(r)) return false;
    return true;
}

std::vector<std::uint8_t> RegisterMemory::bytes(std::uint16_t first, std::uint16_t count) const {
    const std::size_t from = std::size_t{first} * 2;
    // Cut at the end of the memory, so bytes(65535, 2) gives 2 bytes, not 4.
    const std::size_t to = std::min(bytes_.size(), from + std::size_t{count} * 2);
    return {bytes_.begin() + static_cast<std::ptrdiff_t>(from), bytes_.begin() + static_cast<std::ptrdiff_t>(to)};
}

void RegisterMemory::setBytes(std::uint16_t first, std::span<const std::uint8_t> data) {
    const std::size_t from = std::size_t{first} * 2;
    for (std::size_t i = 0; i < data.size() && from + i < bytes_.size(); ++i) bytes_[from + i] = data[i];
}

std::uint16_t RegisterMemory::word(std::uint16_t reg) const {
    const std::size_t at = std::size_t{reg} * 2;
    return static_cast<std::uint16_t>((bytes_[at] << 8) | bytes_[at + 1]);
}

void RegisterMemory::setWord(std::uint16_t reg, std::uint16_t value) {
    const std::uint8_t b[] = {static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)};
    setBytes(reg, b);
}

std::uint32_t RegisterMemory::dword(std::uint16_t reg) const {
    // 0x11223344 lies as 44 33 22 11, so word(reg) at the same place reads 0x4433.
    const auto b = bytes(reg, 2);
    return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
           (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
}

void RegisterMemory::setDword(std::uint16_t reg, std::uint32_t value) {
    const std::uint8_t b[] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                              static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    setBytes(reg, b);
}

}  // namespace zr::sim
