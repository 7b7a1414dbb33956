#pragma once

#include <bitset>
#include <cstdint>
#include <span>
#include <vector>

namespace zr::sim {

// The device's holding registers as it keeps them: two bytes per register in the order
// they travel (a 16-bit value high byte first; 32-bit values and texts as the memory
// image, least-significant byte first). Only registers that the device holds can be
// read or written; the rest answer with an exception.
class RegisterMemory {
public:
    RegisterMemory();

    // Makes registers first..first+count-1 exist, zero-filled unless they already did.
    void hold(std::uint16_t first, std::uint16_t count);
    bool holds(std::uint16_t first, std::uint16_t count) const;

    // Raw bytes, two per register, in wire order.
    std::vector<std::uint8_t> bytes(std::uint16_t first, std::uint16_t count) const;
    void setBytes(std::uint16_t first, std::span<const std::uint8_t> bytes);

    // One register as a 16-bit value (high byte first on the wire).
    std::uint16_t word(std::uint16_t reg) const;
    void setWord(std::uint16_t reg, std::uint16_t value);

    // A 32-bit value over two registers, least-significant byte first.
    std::uint32_t dword(std::uint16_t reg) const;
    void setDword(std::uint16_t reg, std::uint32_t value);

private:
    std::vector<std::uint8_t> bytes_;
    std::bitset<65536> held_;
};

}  // namespace zr::sim
