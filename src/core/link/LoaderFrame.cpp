/*
 * Builds and checks the loader's frames for both ends of the line. The program side sends
 * buildLoaderRequest and reads the reply with checkLoaderAnswer or, for the search,
 * checkSearchAnswer. The device side recognises a request by its first bytes, learns its length,
 * parses it and builds the answer. Lengths are little-endian and count the whole frame, and the
 * CRC-8 is the last byte, so builders and checkers must change together.
 */
#include "core/link/LoaderFrame.h"

#include <ctime>

#include "core/link/Crc8.h"
#include "core/link/LoaderConstants.h"

namespace zr::link {

namespace {

constexpr std::uint8_t kRequestStart = 0x31;
constexpr std::uint8_t kRequestDirection = 0x82;
constexpr std::uint8_t kAnswerStart = 0x3E;
constexpr std::uint8_t kAnswerDirection = 0x92;

void putLe16(Bytes& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void putLe32(Bytes& out, std::uint32_t v) {
    // Lowest byte first: 0x12345678 goes out as 78 56 34 12.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Reads two bytes without a bounds test; callers make sure that at + 1 lies inside the span.
std::uint16_t le16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

}  // namespace

std::uint32_t loaderSendTime(platform::WallTime now) {
    // Seconds from 2014-01-01 00:00:00 on the local wall clock.
    constexpr std::int64_t k2014 = 1388534400;
    return static_cast<std::uint32_t>(platform::localWallSeconds(now) - k2014);
}

Bytes buildLoaderRequest(std::uint8_t address, std::uint8_t command,
                         std::span<const std::uint8_t> payload, std::uint32_t sendTime) {
    Bytes frame;
    frame.reserve(payload.size() + kLoaderRequestOverhead);
    frame.push_back(kRequestStart);
    frame.push_back(address);
    frame.push_back(kRequestDirection);
    // An empty payload gives 11. The field has 16 bits, so a payload may hold at most 65524 bytes.
    putLe16(frame, static_cast<std::uint16_t>(payload.size() + kLoaderRequestOverhead));
    putLe32(frame, sendTime);
    frame.push_back(command);
    frame.insert(frame.end(), payload.begin(), payload.end());
    // The check byte is computed before it is appended, so it covers everything ahead of it and
    // not itself.
    frame.push_back(crc8(frame));
    return frame;
}

std::optional<LoaderAnswer> checkLoaderAnswer(std::span<const std::uint8_t> bytes, std::uint8_t address) {
    // Six bytes are enough to read the length field. Bytes 5 and 6 are read only after the length
    // test below, which implies at least 8 bytes.
    if (bytes.size() <= 5) return std::nullopt;
    if (bytes[0] != kAnswerStart || bytes[1] != address || bytes[2] != kAnswerDirection)
        return std::nullopt;
    const std::size_t length = le16(bytes, 3);
    // The command byte and the CRC must lie inside the frame, and the frame inside what came.
    if (length < kLoaderAnswerOverhead || length > bytes.size()) return std::nullopt;
    // The length field, not the size of the buffer, places the CRC, so extra bytes after the frame
    // are ignored.
    if (crc8(bytes.first(length - 1)) != bytes[length - 1]) return std::nullopt;
    LoaderAnswer a;
    a.freeByte = bytes[5];
    a.command = bytes[6];
    // Data runs from byte 7 up to the CRC: a length of 12 gives bytes 7 to 10, four in all.
    a.data.assign(bytes.begin() + 7, bytes.begin() + static_cast<std::ptrdiff_t>(length - 1));
    return a;
}

// The address is a result here and not something to compare, since the probe is a broadcast. The
// start, direction and length bytes are covered by the CRC but not tested one by one.
std::optional<SearchAnswer> checkSearchAnswer(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 9) return std::nullopt;
    if (crc8(bytes.first(8)) != bytes[8]) return std::nullopt;
    if (bytes[6] != kLoaderSearchSignature[0] || bytes[7] != kLoaderSearchSignature[1])
        return std::nullopt;
    return SearchAnswer{bytes[1], bytes[5]};
}

// Byte 1 is left out of the test because it is the address and may have any value.
bool looksLikeLoaderRequest(std::span<const std::uint8_t> buffer) {
    return buffer.size() >= 3 && buffer[0] == kRequestStart && buffer[2] == kRequestDirection;
}

// Returns the field as received, before any CRC test, so it can be smaller than a whole frame;
// parseLoaderRequest rejects such a value.
std::optional<std::size_t> loaderRequestLength(std::span<const std::uint8_t> buffer) {
    if (buffer.size() < 5) return std::nullopt;
    return le16(buffer, 3);
}

std::optional<LoaderRequest> parseLoaderRequest(std::span<const std::uint8_t> frame) {
    // The minimum of 11 bytes makes the fixed positions up to the command at byte 9 readable.
    if (frame.size() < kLoaderRequestOverhead || !looksLikeLoaderRequest(frame)) return std::nullopt;
    if (le16(frame, 3) != frame.size()) return std::nullopt;
    if (crc8(frame.first(frame.size() - 1)) != frame.back()) return std::nullopt;
    LoaderRequest r;
    r.address = frame[1];
    r.sendTime = static_cast<std::uint32_t>(frame[5] | (frame[6] << 8) | (frame[7] << 16)) |
                 (static_cast<std::uint32_t>(frame[8]) << 24);
    r.command = frame[9];
    // In an 11-byte frame both ends of this range meet at byte 10, which gives an empty payload.
    r.payload.assign(frame.begin() + 10, frame.end() - 1);
    return r;
}

Bytes buildLoaderAnswer(std::uint8_t address, std::uint8_t freeByte, std::uint8_t command,
                        std::span<const std::uint8_t> data) {
    Bytes frame;
    frame.reserve(data.size() + kLoaderAnswerOverhead);
    frame.push_back(kAnswerStart);
    frame.push_back(address);
    frame.push_back(kAnswerDirection);
    putLe16(frame, static_cast<std::uint16_t>(data.size() + kLoaderAnswerOverhead));
    frame.push_back(freeByte);
    frame.push_back(command);
    frame.insert(frame.end(), data.begin(), data.end());
    frame.push_back(crc8(frame));
    return frame;
}

Bytes buildSearchAnswer(std::uint8_t address, std::uint8_t typeCode) {
    // One data byte makes a 9-byte frame, with the signature at bytes 6 and 7 and the CRC at byte
    // 8, where checkSearchAnswer looks for them.
    const std::uint8_t signatureTail[] = {kLoaderSearchSignature[1]};
    // Byte 6 (the command position) carries the first signature byte.
    return buildLoaderAnswer(address, typeCode, kLoaderSearchSignature[0], signatureTail);
}

}  // namespace zr::link
