#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zr::cards {

// A magnetic tag's identifier is a high part and a 16-bit serial part. Tags made here
// carry the high part 79; the production database knows them as 7900000 + serial part.
inline constexpr int kTagHighPart = 79;
inline constexpr std::uint32_t kTagSerialBase = 7900000;
// The holding register the serial part is written to.
inline constexpr std::uint16_t kRegTagId = 0x0022;

// The serial the production database is told for a written serial part.
constexpr std::uint32_t reportedSerial(std::uint16_t serialPart) {
    return kTagSerialBase + serialPart;
}

// The tag as the reader reports it: "79 00001" for 79 x 65536 + 1 (bits 16..31 and
// 0..15); with no tag (0) "79  - - - - -".
std::string tagDisplayText(std::uint64_t number);
// The log line of a tag taken from the reader.
std::string tagReadText(std::uint64_t number);

// The serial part after `n`: one more, and 1 after 65535.
std::uint16_t nextSerialPart(std::uint16_t n);
// The serial part as the field shows it: five digits, "00008".
std::string serialPartText(std::uint16_t n);
// The serial part a field holds: its decimal value taken as 16 bits; none when the
// field is empty or not a number.
std::optional<std::uint16_t> serialPartOf(std::string_view text);
// The field's own rule, applied once it holds 5 characters: above 65535 it becomes
// "65535", zero becomes "00001". Returns the replacement text, if any.
std::optional<std::string> correctedSerialText(std::string_view text);

}  // namespace zr::cards
