/*
 * Packs and unpacks the two register words that both device families share. Each encoder and its
 * decoder name the same bit positions and must be changed together. The interface word is the same
 * for both families, while the card word depends on the layout, so a word has to be decoded with
 * the layout it was encoded with.
 */
#include "core/config/RegisterWords.h"

#include "core/config/BitFields.h"

namespace zr::config {

using bits::flag;
using bits::get;
using bits::put;
using bits::test;

// Address D0, speed 1 and format 0 give 0x01D0.
std::uint16_t encodeInterfaceWord(const InterfaceWord& w) {
    return static_cast<std::uint16_t>(put(w.address, 0, 8) | put(w.speed, 8, 3) |
                                      put(w.format, 11, 3));
}

InterfaceWord decodeInterfaceWord(std::uint16_t v) {
    return {get(v, 0, 8), get(v, 8, 3), get(v, 11, 3)};
}

std::uint16_t encodeCardReading(const CardReading& w, BlockLayout layout) {
    const bool fuel = layout == BlockLayout::Fuel;
    return static_cast<std::uint16_t>(flag(w.emMarine, 0) | flag(w.hid, 1) | flag(w.nfc, 2) |
                                      put(w.wiegand, 3, 2) | put(w.cardFormat, 5, 3) |
                                      put(w.holdReliability, 8, 3) |
                                      flag(!fuel && w.oneWireOutput, 11) | flag(w.enableAck, 12) |
                                      flag(fuel ? w.inverseByteOrder : w.legacy, 13) |
                                      flag(fuel && w.oldVrfc, 14) | flag(w.doubleRead, 15));
}

CardReading decodeCardReading(std::uint16_t v, BlockLayout layout) {
    const bool fuel = layout == BlockLayout::Fuel;
    CardReading w;
    w.emMarine = test(v, 0);
    w.hid = test(v, 1);
    w.nfc = test(v, 2);
    w.wiegand = get(v, 3, 2);
    // Kept raw, so a stored 7 is written back as 7 although the list shows it as entry 2.
    w.cardFormat = get(v, 5, 3);
    w.holdReliability = get(v, 8, 3);
    w.oneWireOutput = !fuel && test(v, 11);
    w.enableAck = test(v, 12);
    // Bit 13 lands in one of two members depending on the layout; the other one stays false.
    w.inverseByteOrder = fuel && test(v, 13);
    w.legacy = !fuel && test(v, 13);
    w.oldVrfc = fuel && test(v, 14);
    w.doubleRead = test(v, 15);
    return w;
}

int shownCardFormat(std::uint8_t storedFormat) {
    return storedFormat % kCardFormatCount;
}

}  // namespace zr::config
