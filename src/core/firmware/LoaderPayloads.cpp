/*
 * Packs the loader's image header and image blocks into byte payloads and takes such payloads
 * apart again. The builders append the fields in wire order behind a version field of fixed width,
 * which is why the parsers can read them back at fixed offsets. The checksum covers the image
 * bytes alone, and the parsers hand it on without comparing it.
 */
#include "core/firmware/LoaderPayloads.h"

#include <algorithm>

#include "core/firmware/LittleEndian.h"
#include "core/link/Crc32.h"
#include "core/platform/Cp1251.h"

namespace zr::firmware {

namespace {

// Pads with what the copy left free, so the field takes 16 bytes whatever the text: an 8-byte
// version gets 8 zeros, a 16-byte one gets none and travels without a terminator.
void putVersion(link::Bytes& out, std::string_view version) {
    const std::string raw = platform::utf8ToCp1251(version);
    const std::size_t n = std::min(raw.size(), kVersionFieldSize);
    out.insert(out.end(), raw.begin(), raw.begin() + static_cast<std::ptrdiff_t>(n));
    out.insert(out.end(), kVersionFieldSize - n, 0);
}

std::string readVersion(std::span<const std::uint8_t> payload) {
    // Needs at least 16 bytes; both parsers test the payload's size before they call this.
    const auto field = payload.first(kVersionFieldSize);
    return std::string(field.begin(), std::find(field.begin(), field.end(), std::uint8_t{0}));
}

}  // namespace

link::Bytes buildImageHeader(std::string_view version, std::span<const std::uint8_t> payload,
                             std::uint32_t packedCompileTime) {
    link::Bytes out;
    out.reserve(kImageHeaderSize);
    putVersion(out, version);
    appendLe32(out, static_cast<std::uint32_t>(payload.size()));
    appendLe32(out, link::crc32NoFinal(payload));
    appendLe32(out, packedCompileTime);
    return out;
}

link::Bytes buildImageBlock(std::string_view version, std::uint32_t offset,
                            std::span<const std::uint8_t> data) {
    link::Bytes out;
    out.reserve(kBlockOverhead + data.size());
    putVersion(out, version);
    appendLe32(out, offset);
    appendLe32(out, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    appendLe32(out, link::crc32NoFinal(data));
    return out;
}

std::optional<ImageHeader> parseImageHeader(std::span<const std::uint8_t> payload) {
    if (payload.size() != kImageHeaderSize) return std::nullopt;
    return ImageHeader{readVersion(payload), le32(payload, 16), le32(payload, 20),
                       le32(payload, 24)};
}

std::optional<ImageBlock> parseImageBlock(std::span<const std::uint8_t> payload) {
    if (payload.size() < kBlockOverhead) return std::nullopt;
    const std::uint32_t n = le32(payload, 20);
    // The size test above keeps this subtraction from wrapping. A 532-byte payload must say n =
    // 504, which puts the CRC at 24 + 504 = 528.
    if (n != payload.size() - kBlockOverhead) return std::nullopt;
    ImageBlock block;
    block.version = readVersion(payload);
    block.offset = le32(payload, 16);
    block.data.assign(payload.begin() + 24, payload.begin() + 24 + static_cast<std::ptrdiff_t>(n));
    block.crc = le32(payload, 24 + n);
    return block;
}

}  // namespace zr::firmware
