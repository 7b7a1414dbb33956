/*
 * Converts integers to and from little-endian bytes independently of the host's byte order. The
 * append functions grow the buffer, while the store functions overwrite bytes that must already
 * exist.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/link/ModbusFrame.h"

namespace zr::firmware {

// The little-endian integers of image files, loader payloads and server messages.

inline std::uint16_t le16(std::span<const std::uint8_t> b, std::size_t at) {
    // No bounds check: the caller must know that at + 1 lies inside. Bytes 34 12 give 0x1234.
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

inline std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t at) {
    // Widened before shifting, because a top byte of 0x80 or more shifted by 24 does not fit a
    // signed int.
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16) |
           (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

inline void appendLe16(link::Bytes& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

inline void appendLe32(link::Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

inline void storeLe16(link::Bytes& out, std::size_t at, std::uint16_t v) {
    out[at] = static_cast<std::uint8_t>(v);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

inline void storeLe32(link::Bytes& out, std::size_t at, std::uint32_t v) {
    // The cast keeps the low byte of each shifted value, lowest first.
    for (std::size_t i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace zr::firmware
