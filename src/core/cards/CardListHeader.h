#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/cards/CardRecord.h"
#include "core/platform/Clock.h"

namespace zr::cards {

// The four registers in front of a device's card list, as 8 bytes in the order they
// travel: time of writing (4 bytes, little-endian; 0xFFFFFFFF none), card count (2 bytes,
// little-endian; 0xFFFF an erased list), checksum (2 bytes, high-order byte first).
inline constexpr std::size_t kCardListHeaderBytes = 8;
inline constexpr std::uint32_t kNoWriteTime = 0xFFFFFFFF;
inline constexpr std::uint16_t kErasedCount = 0xFFFF;

struct CardListHeader {
    std::uint32_t time = kNoWriteTime;
    std::uint16_t count = kErasedCount;
    // The CRC-16/MODBUS value as arithmetic (the nine bytes "123456789" give 0x4B37, stored
    // as 4B 37). The frame helper's value is in transmission order, the other way round.
    std::uint16_t checksum = 0xFFFF;
    bool operator==(const CardListHeader&) const = default;
};

std::array<std::uint8_t, kCardListHeaderBytes> encodeCardListHeader(const CardListHeader& header);
std::optional<CardListHeader> decodeCardListHeader(std::span<const std::uint8_t> bytes);

// The checksum of a list: CRC-16/MODBUS over the first `recordBytes` bytes of each image,
// back to back, in list order. An empty list gives 0xFFFF.
std::uint16_t cardListChecksum(const std::vector<CardImage>& images, std::size_t recordBytes);

// The checksum as the mismatch message prints it: its two stored bytes taken low byte
// first, in lowercase hexadecimal (0x4B37 prints "374b").
std::string checksumText(std::uint16_t checksum);

// The header's time: the writing computer's local wall clock as seconds since 1970 taken
// as if it were UTC.
std::uint32_t headerTimeOf(platform::WallTime now);
// "dd.mm.yyyy  hh:mm:ss " from a header time, without any time-zone shift.
std::string headerTimeText(std::uint32_t time);

}  // namespace zr::cards
