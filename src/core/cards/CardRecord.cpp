/*
 * Translates a card between its record and the fixed byte image a device holds. Encoding folds
 * numeric attributes into their allowed range instead of rejecting them, so a record with values
 * out of range comes back from decoding with the folded ones. Both directions must keep the same
 * bit positions and byte order.
 */
#include "core/cards/CardRecord.h"

#include <algorithm>

#include "core/platform/Cp1251.h"

namespace zr::cards {

namespace {

std::uint32_t bit(int field, int position) {
    return static_cast<std::uint32_t>(field & 1) << position;
}

std::uint32_t mod3(int field) {
    // Adding 3 keeps a negative value in range: -1 % 3 is -1 in C++, and the result is 2.
    return static_cast<std::uint32_t>(((field % 3) + 3) % 3);
}

// The name's first 20 characters (code points, one Windows-1251 byte each).
std::string firstCharacters(const std::string& utf8, std::size_t count) {
    std::size_t i = 0;
    for (std::size_t chars = 0; i < utf8.size() && chars < count; ++chars) {
        // Continuation bytes (10xxxxxx) go with their lead byte, so a two-byte Cyrillic letter
        // counts once and is not split.
        ++i;
        while (i < utf8.size() && (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) ++i;
    }
    return utf8.substr(0, i);
}

}  // namespace

std::uint32_t attributeWord(const TInfoRow& r) {
    // A default record, allowed and in hexadecimal form, gives 0x80000000 | 0x08000000 =
    // 0x88000000.
    return bit(r.status, 31) | bit(r.category, 30) | bit(r.cardType, 29) | (mod3(r.format) << 27) |
           (mod3(r.mode) << 24) | (static_cast<std::uint32_t>(r.extra & 0xFF) << 16) |
           static_cast<std::uint32_t>(r.limit & 0xFFFF);
}

CardImage encodeCardImage(TInfoRow& record, bool surnamesStored) {
    // Starting from zeros supplies the name's padding, and leaves the name area empty when
    // surnames are not stored.
    CardImage image{};
    for (int i = 0; i < 8; ++i)
        image[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(record.number >> (8 * i));
    const std::uint32_t word = attributeWord(record);
    for (int i = 0; i < 4; ++i)
        image[static_cast<std::size_t>(8 + i)] = static_cast<std::uint8_t>(word >> (8 * i));
    if (surnamesStored) {
        record.name = firstCharacters(record.name, kCardNameBytes);
        const std::string bytes = platform::utf8ToCp1251(record.name);
        std::copy_n(bytes.begin(), std::min(bytes.size(), kCardNameBytes), image.begin() + 12);
    }
    return image;
}

TInfoRow decodeCardImage(std::span<const std::uint8_t> image, bool surnamesStored) {
    TInfoRow r;
    // Too short an image gives the default record, with number 0 and status 1, not an error.
    if (image.size() < kCardImageBytesWithoutNames) return r;
    r.number = 0;
    for (int i = 7; i >= 0; --i) r.number = (r.number << 8) | image[static_cast<std::size_t>(i)];
    std::uint32_t word = 0;
    for (int i = 3; i >= 0; --i) word = (word << 8) | image[static_cast<std::size_t>(8 + i)];
    r.status = static_cast<int>((word >> 31) & 1);
    r.category = static_cast<int>((word >> 30) & 1);
    r.cardType = static_cast<int>((word >> 29) & 1);
    r.format = static_cast<int>(((word >> 27) & 3) % 3);
    // The field is three bits wide, so a raw 5 reads as mode 2.
    r.mode = static_cast<int>(((word >> 24) & 7) % 3);
    r.extra = static_cast<int>((word >> 16) & 0xFF);
    r.limit = static_cast<int>(word & 0xFFFF);
    if (surnamesStored && image.size() >= kCardImageBytes) {
        const auto name = image.subspan(12, kCardNameBytes);
        const auto end = std::find(name.begin(), name.end(), std::uint8_t{0});
        r.name = platform::cp1251ToUtf8(std::string(name.begin(), end));
    }
    return r;
}

}  // namespace zr::cards
