#pragma once

#include <cstdint>

#include "core/config/ConfigRegisters.h"

namespace zr::config {

// Register 0033 of both families: where and how the device listens on the RS-485 line.
// Bits 14 and 15 are written as 0.
struct InterfaceWord {
    std::uint8_t address = kDefaultFuelAddress;  // bits 0..7
    std::uint8_t speed = 1;                      // bits 8..10: index of the speed list
    std::uint8_t format = 0;                     // bits 11..13: index of the frame format list

    bool operator==(const InterfaceWord&) const = default;
};

std::uint16_t encodeInterfaceWord(const InterfaceWord& word);
InterfaceWord decodeInterfaceWord(std::uint16_t value);

// Register 0034 of both families: which cards are read and how their numbers are passed
// on. Bits 11, 13 and 14 mean different things in the two families; the bits a family
// does not have are written as 0 and read as false.
struct CardReading {
    bool emMarine = false;             // bit 0, cbE_Marine
    bool hid = false;                  // bit 1, cbHID
    bool nfc = false;                  // bit 2, cbNFC
    std::uint8_t wiegand = 0;          // bits 3..4: cbWiegandList entry, or bit 3 alone cbI_Class
    std::uint8_t cardFormat = 2;       // bits 5..7 as stored; shownCardFormat() for the list
    std::uint8_t holdReliability = 0;  // bits 8..10, cbErrCard
    bool oneWireOutput = false;        // bit 11, readers: cbOneWireEn
    bool enableAck = false;            // bit 12, cbEnableAck
    bool inverseByteOrder = false;     // bit 13, fuel controllers: cbInverse
    bool legacy = false;               // bit 13, readers: cbLegacy
    bool oldVrfc = false;              // bit 14, fuel controllers: cbOldVRFC
    bool doubleRead = false;           // bit 15, cbDoubleRead

    bool operator==(const CardReading&) const = default;
};

std::uint16_t encodeCardReading(const CardReading& word, BlockLayout layout);
CardReading decodeCardReading(std::uint16_t value, BlockLayout layout);

// The card number format the list shows for a stored value: the five formats repeat, so
// 5, 6 and 7 show as 0, 1 and 2.
inline constexpr int kCardFormatCount = 5;
int shownCardFormat(std::uint8_t storedFormat);

}  // namespace zr::config
