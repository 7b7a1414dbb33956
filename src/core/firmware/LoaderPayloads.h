#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/link/ModbusFrame.h"

namespace zr::firmware {

// The payloads of the loader's image commands, little-endian:
//   header (0x02), 28 bytes: version text (16, 8-bit, zero-filled), payload length (4),
//                            CRC-32 of the payload (4), packed compile time (4)
//   block (0x06), 28 + n bytes: version text (16), offset (4), n (4), n image bytes,
//                            CRC-32 of those bytes (4)
// CRC-32 is the loader's: no final inversion (link/Crc32).

inline constexpr std::size_t kVersionFieldSize = 16;
inline constexpr std::size_t kImageHeaderSize = 28;
inline constexpr std::size_t kBlockOverhead = 28;
inline constexpr std::size_t kMaxBlock = 504;

struct ImageHeader {
    std::string version;  // 8-bit, up to the first zero byte
    std::uint32_t length = 0;
    std::uint32_t crc = 0;
    std::uint32_t compileTime = 0;
};

struct ImageBlock {
    std::string version;
    std::uint32_t offset = 0;
    link::Bytes data;
    std::uint32_t crc = 0;  // as sent; the loader compares it with the data's own
};

// `version` is the text as the version field shows it (UTF-8); it travels in the 8-bit
// code page, cut to 16 bytes.
link::Bytes buildImageHeader(std::string_view version, std::span<const std::uint8_t> payload,
                             std::uint32_t packedCompileTime);
link::Bytes buildImageBlock(std::string_view version, std::uint32_t offset,
                            std::span<const std::uint8_t> data);

// The loader's side: nullopt when the payload is not of that shape.
std::optional<ImageHeader> parseImageHeader(std::span<const std::uint8_t> payload);
std::optional<ImageBlock> parseImageBlock(std::span<const std::uint8_t> payload);

}  // namespace zr::firmware
