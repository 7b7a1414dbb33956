/*
 * Packs and unpacks the header of a device card list and computes two values that go into it, the
 * checksum and the time. The checksum is held as a plain number in memory; its byte order is dealt
 * with at the edges, in the encoder, the decoder and the text for messages.
 */
#include "core/cards/CardListHeader.h"

#include <cstdio>
#include <ctime>

#include "core/link/Crc16.h"

namespace zr::cards {

std::array<std::uint8_t, kCardListHeaderBytes> encodeCardListHeader(const CardListHeader& h) {
    return {static_cast<std::uint8_t>(h.time),          static_cast<std::uint8_t>(h.time >> 8),
            static_cast<std::uint8_t>(h.time >> 16),    static_cast<std::uint8_t>(h.time >> 24),
            static_cast<std::uint8_t>(h.count),         static_cast<std::uint8_t>(h.count >> 8),
            static_cast<std::uint8_t>(h.checksum >> 8), static_cast<std::uint8_t>(h.checksum)};
}

std::optional<CardListHeader> decodeCardListHeader(std::span<const std::uint8_t> b) {
    if (b.size() < kCardListHeaderBytes) return std::nullopt;
    CardListHeader h;
    h.time = static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
             (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
    h.count = static_cast<std::uint16_t>(b[4] | (b[5] << 8));
    h.checksum = static_cast<std::uint16_t>((b[6] << 8) | b[7]);
    return h;
}

std::uint16_t cardListChecksum(const std::vector<CardImage>& images, std::size_t recordBytes) {
    std::uint16_t crc = 0xFFFF;  // in transmission order, as the frame helper keeps it
    // The running value is carried from image to image, so their order matters. recordBytes must
    // not exceed the 32 bytes of an image, as first() requires.
    for (const CardImage& image : images)
        crc = link::crc16Continue(crc, std::span(image).first(recordBytes));
    // Swapping the bytes turns transmission order into the plain number: 0x374B becomes 0x4B37.
    return static_cast<std::uint16_t>((crc << 8) | (crc >> 8));
}

std::string checksumText(std::uint16_t checksum) {
    char text[8];
    // Leading zeros are not printed: 0x4B07 is swapped to 0x074B and gives "74b".
    std::snprintf(text, sizeof text, "%x",
                  static_cast<unsigned>(((checksum & 0xFF) << 8) | (checksum >> 8)));
    return text;
}

std::uint32_t headerTimeOf(platform::WallTime now) {
    return static_cast<std::uint32_t>(platform::localWallSeconds(now));
}

std::string headerTimeText(std::uint32_t time) {
    const std::tm tm = platform::civilTime(time);
    char text[40];
    std::strftime(text, sizeof text, "%d.%m.%Y  %H:%M:%S ", &tm);
    return text;
}

}  // namespace zr::cards
