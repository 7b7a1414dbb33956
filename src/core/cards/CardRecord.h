#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace zr::cards {

// The most cards a list holds, in the program and in the device.
inline constexpr std::size_t kMaxCards = 10000;

// One card of the card list. The name is UTF-8 inside the program; it travels to the
// device as Windows-1251 text of at most 20 characters.
struct TInfoRow {
    int status = 1;    // 0 blocked, 1 allowed
    int category = 0;  // 0 driver, 1 fuelling attendant
    int cardType = 0;  // 0 card, 1 key fob
    std::string name;
    int limit =
        0;  // the table keeps 0..65535; files may carry more, the device gets the low 16 bits
    int extra = 0;  // attribute bits 16..23 as the device had them; never shown or edited
    int mode = 0;   // 0 one-time, 1 per shift, 2 per day
    std::uint64_t number = 0;
    int format = 1;  // the number's text form: 0 decimal, 1 hexadecimal, 2 dotted
    bool operator==(const TInfoRow&) const = default;
};

// The device form of a card: number (8 bytes, little-endian), attribute word (4 bytes,
// little-endian), name (20 bytes, zero-filled, no terminator when all 20 are used).
// Only the first 12 bytes travel when the device stores no surnames.
inline constexpr std::size_t kCardImageBytes = 32;
inline constexpr std::size_t kCardImageBytesWithoutNames = 12;
inline constexpr std::size_t kCardNameBytes = 20;
using CardImage = std::array<std::uint8_t, kCardImageBytes>;

// Bit 31 status, 30 category, 29 type, 27..28 format (mod 3), 24..26 mode (mod 3),
// 16..23 extra, 0..15 limit.
std::uint32_t attributeWord(const TInfoRow& record);

// The image of a card. With surnames stored, a name longer than 20 characters is first
// cut in the record itself, so that the list keeps the name the device holds.
CardImage encodeCardImage(TInfoRow& record, bool surnamesStored);
// A card from its image (at least 12 bytes; 32 when surnames are stored, else the name
// is left empty). The name ends at the first zero byte.
TInfoRow decodeCardImage(std::span<const std::uint8_t> image, bool surnamesStored);

}  // namespace zr::cards
