#pragma once

#include <cstdint>
#include <string>

namespace zr::scripts {

// Whose register table decodes a line: the type box's item 0 the card readers, item 1
// the fuelling controllers; with no item only the lines both families share.
enum class DecoderFamily { None, CardReader, FuelController };

// The blocks that explain one 16-bit register field by field, each line ending with
// CR LF; a field value without a name shows no name, and its line still ends.
std::string rs485Block(std::uint16_t value);
// The family decides the lines of bits 11, 13 and 14.
std::string cardReadingBlock(std::uint16_t value, DecoderFamily family);
// The fuelling controller's operating modes.
std::string fuelModesBlock(std::uint16_t value);
// The readers' two open-collector outputs.
std::string outputModesBlock(std::uint16_t value);

// "dd.mm.yyyy  hh:mm:ss " of seconds since 1970 taken as a signed 32-bit value, without
// any time-zone shift.
std::string decoderTimeText(std::uint32_t seconds);

}  // namespace zr::scripts
