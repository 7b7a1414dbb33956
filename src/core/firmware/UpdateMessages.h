#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "core/link/ModbusFrame.h"

namespace zr::firmware {

// The update server's messages over TCP, little-endian, checked by the loader's CRC-8
// and CRC-32 (link/Crc8, link/Crc32):
//   query request (29):    '+', 16, ID, 0, name (16, zero-filled), CRC-8 of 0..25, CR LF
//   query answer (41):     '+', 28, ID, 2, image name (16), image length, CRC-32 of the
//                          image, image time (seconds since 1970), CRC-8 of 0..37, CR LF
//   download request (41): '+', 28, ID, 4, image name (16), 0, image length, image time,
//                          CRC-8 of 0..37, CR LF
//   download answer:       '+', length + 28, ID, 6, image name (16), 0, image length,
//                          the image, CRC-32 of the image, CRC-8, CR LF (length + 41 bytes)

inline constexpr int kUpdatePort = 24873;
inline constexpr std::size_t kQueryRequestSize = 29;
inline constexpr std::size_t kQueryAnswerSize = 41;
inline constexpr std::size_t kDownloadRequestSize = 41;
inline constexpr std::size_t kDownloadOverhead = 41;
inline constexpr std::size_t kDownloadImageOffset = 34;

struct QueryRequest {
    std::uint32_t id = 0;
    std::string name;  // 8-bit; at most 15 characters travel
};

struct QueryAnswer {
    std::uint32_t id = 0;
    std::string name;  // up to the first zero byte of its field
    std::uint32_t length = 0;
    std::uint32_t crc = 0;
    std::uint32_t time = 0;
};

struct DownloadRequest {
    std::uint32_t id = 0;
    std::string name;
    std::uint32_t length = 0;
    std::uint32_t time = 0;
};

link::Bytes encodeQueryRequest(const QueryRequest& request);
link::Bytes encodeQueryAnswer(const QueryAnswer& answer);
link::Bytes encodeDownloadRequest(const DownloadRequest& request);
link::Bytes encodeDownloadAnswer(std::uint32_t id, const std::string& name,
                                 std::span<const std::uint8_t> image);

// The client's checks. A query answer counts when it starts with '+', its CRC-8 holds,
// it is of kind 2 and repeats the ID that was sent.
std::optional<QueryAnswer> decodeQueryAnswer(std::span<const std::uint8_t> bytes,
                                             std::uint32_t sentId);
// A download answer counts when it starts with '+', its length field is the image
// length + 28, it is of kind 6, its name reads as one of the five types with the version
// of the query answer, and the CRC-32 after the image is the image's own. Gives the image.
std::optional<link::Bytes> decodeDownloadAnswer(std::span<const std::uint8_t> bytes,
                                                const QueryAnswer& query);

// The server's side: the kind of a request is known from its size and kind byte.
std::optional<QueryRequest> decodeQueryRequest(std::span<const std::uint8_t> bytes);
std::optional<DownloadRequest> decodeDownloadRequest(std::span<const std::uint8_t> bytes);
// The whole size of a request from its first five bytes ('+' and the length field);
// nullopt when they cannot start a request of either kind.
std::optional<std::size_t> requestSize(std::span<const std::uint8_t> firstFive);

}  // namespace zr::firmware
