/*
 * Converts the readers' block between its 14 bytes and typed fields. Encoding and decoding share
 * one set of byte offsets and mirror each other field by field, so a change to one side needs the
 * same change on the other. The port and card words are left to the register word functions,
 * called with the reader layout.
 */
#include "core/config/ReaderConfig.h"

#include "core/config/BitFields.h"
#include "core/config/BlockBytes.h"

namespace zr::config {

namespace {
// Byte offsets, two per register: offset 6 is the fourth register, 0035.
constexpr std::size_t kModes = 0, kPort = 2, kCards = 4, kValue1Out1 = 6, kValue1Out2 = 8,
                      kValue2Out1 = 10, kValue2Out2 = 12;
}  // namespace

std::array<std::uint8_t, kReaderBlockBytes> encodeReaderConfig(const ReaderConfig& c) {
    std::array<std::uint8_t, kReaderBlockBytes> b{};
    // Each mode has five bits: the low four in its nibble, the fifth in bit 8 or 9.
    const auto modes = static_cast<std::uint16_t>(
        bits::put(c.mode[0], 0, 4) | bits::put(c.mode[1], 4, 4) | bits::put(c.mode[0] >> 4, 8, 1) |
        bits::put(c.mode[1] >> 4, 9, 1) | bits::flag(c.inverted[0], 14) |
        bits::flag(c.inverted[1], 15));
    wire::putWord(b, kModes, modes);
    wire::putWord(b, kPort, encodeInterfaceWord(c.port));
    wire::putWord(b, kCards, encodeCardReading(c.cards, BlockLayout::Reader));
    wire::putWord(b, kValue1Out1, c.value1[0]);
    wire::putWord(b, kValue1Out2, c.value1[1]);
    wire::putWord(b, kValue2Out1, c.value2[0]);
    wire::putWord(b, kValue2Out2, c.value2[1]);
    return b;
}

std::optional<ReaderConfig> decodeReaderConfig(std::span<const std::uint8_t> b) {
    // Checked first, as the reads below use fixed offsets up to the last byte.
    if (b.size() != kReaderBlockBytes) return std::nullopt;
    ReaderConfig c;
    const std::uint16_t modes = wire::word(b, kModes);
    // Joins the two parts again: a nibble of 1 with bit 8 set gives 1 + 16 = 17.
    c.mode[0] = static_cast<std::uint8_t>(bits::get(modes, 0, 4) | (bits::get(modes, 8, 1) << 4));
    c.mode[1] = static_cast<std::uint8_t>(bits::get(modes, 4, 4) | (bits::get(modes, 9, 1) << 4));
    c.inverted = {bits::test(modes, 14), bits::test(modes, 15)};
    c.port = decodeInterfaceWord(wire::word(b, kPort));
    c.cards = decodeCardReading(wire::word(b, kCards), BlockLayout::Reader);
    c.value1 = {wire::word(b, kValue1Out1), wire::word(b, kValue1Out2)};
    c.value2 = {wire::word(b, kValue2Out1), wire::word(b, kValue2Out2)};
    return c;
}

}  // namespace zr::config
