/*
 * Turns the update server's requests and answers into bytes and back, for both the client's and
 * the server's side. Every encoder goes through the same opening (start byte, length field, ID,
 * kind, name), adds its own fields and, last, the shared ending with checksum and line end. The
 * opening is 26 bytes long, so the fields that follow sit at fixed offsets, which the decoders
 * read directly. Each decoder tests the size first, since the later tests index into the bytes,
 * and gives nullopt on the first mismatch.
 */
#include "core/firmware/UpdateMessages.h"

#include <algorithm>

#include "core/firmware/ImageName.h"
#include "core/firmware/LittleEndian.h"
#include "core/link/Crc32.h"
#include "core/link/Crc8.h"

namespace zr::firmware {

namespace {

constexpr std::uint8_t kStart = 0x2B;
constexpr std::uint8_t kKindQuery = 0;
constexpr std::uint8_t kKindQueryAnswer = 2;
constexpr std::uint8_t kKindDownload = 4;
constexpr std::uint8_t kKindDownloadAnswer = 6;
constexpr std::size_t kNameField = 16;
constexpr std::uint32_t kQueryLengthField = 16;
constexpr std::uint32_t kLongLengthField = 28;
// The length field counts everything after the ID's kind byte and the name's start.
constexpr std::size_t kFramingBytes = 13;

void putName(link::Bytes& out, const std::string& name) {
    // One byte less than the field, so at least one zero always ends the name: a 20-character name
    // travels as its first 15.
    const std::size_t n = std::min(name.size(), kNameField - 1);
    out.insert(out.end(), name.begin(), name.begin() + static_cast<std::ptrdiff_t>(n));
    out.insert(out.end(), kNameField - n, 0);
}

std::string readName(std::span<const std::uint8_t> b) {
    // The name follows the start byte, the length field, the ID and the kind: 1 + 4 + 4 + 1 = 10.
    const auto field = b.subspan(10, kNameField);
    return std::string(field.begin(), std::find(field.begin(), field.end(), std::uint8_t{0}));
}

link::Bytes start(std::uint32_t lengthField, std::uint32_t id, std::uint8_t kind,
                  const std::string& name) {
    link::Bytes out{kStart};
    appendLe32(out, lengthField);
    appendLe32(out, id);
    out.push_back(kind);
    putName(out, name);
    return out;
}

void finish(link::Bytes& out) {
    // Must come after all other fields, because the checksum covers everything appended so far; it
    // is computed before its own byte is added.
    out.push_back(link::crc8(out));
    out.push_back(0x0D);
    out.push_back(0x0A);
}

// Needs more than `at` bytes; the callers ensure that by testing the size first.
bool crc8Holds(std::span<const std::uint8_t> b, std::size_t at) {
    return link::crc8(b.first(at)) == b[at];
}

}  // namespace

link::Bytes encodeQueryRequest(const QueryRequest& r) {
    link::Bytes out = start(kQueryLengthField, r.id, kKindQuery, r.name);
    finish(out);
    return out;
}

link::Bytes encodeQueryAnswer(const QueryAnswer& a) {
    link::Bytes out = start(kLongLengthField, a.id, kKindQueryAnswer, a.name);
    appendLe32(out, a.length);
    appendLe32(out, a.crc);
    appendLe32(out, a.time);
    finish(out);
    return out;
}

link::Bytes encodeDownloadRequest(const DownloadRequest& r) {
    link::Bytes out = start(kLongLengthField, r.id, kKindDownload, r.name);
    // The zero takes the place that the image length has in a query answer, which moves the length
    // to offset 30 and the time to 34.
    appendLe32(out, 0);
    appendLe32(out, r.length);
    appendLe32(out, r.time);
    finish(out);
    return out;
}

link::Bytes encodeDownloadAnswer(std::uint32_t id, const std::string& name,
                                 std::span<const std::uint8_t> image) {
    const auto length = static_cast<std::uint32_t>(image.size());
    // An image of 1000 bytes gives a length field of 1028 and a message of 1041 bytes.
    link::Bytes out = start(length + kLongLengthField, id, kKindDownloadAnswer, name);
    out.reserve(image.size() + kDownloadOverhead);
    appendLe32(out, 0);
    appendLe32(out, length);
    out.insert(out.end(), image.begin(), image.end());
    appendLe32(out, link::crc32NoFinal(image));
    finish(out);
    return out;
}

std::optional<QueryAnswer> decodeQueryAnswer(std::span<const std::uint8_t> b,
                                             std::uint32_t sentId) {
    // The checksum sits at 38, behind the 26-byte opening and three 4-byte fields.
    if (b.size() < kQueryAnswerSize || b[0] != kStart || !crc8Holds(b, 38)) return std::nullopt;
    if (b[9] != kKindQueryAnswer || le32(b, 5) != sentId) return std::nullopt;
    return QueryAnswer{sentId, readName(b), le32(b, 26), le32(b, 30), le32(b, 34)};
}

std::optional<link::Bytes> decodeDownloadAnswer(std::span<const std::uint8_t> b,
                                                const QueryAnswer& query) {
    const std::size_t length = query.length;
    // The sum is formed in size_t, and once it holds, the image at 34 and the four CRC bytes
    // behind it lie within `b`.
    if (b.size() < length + kDownloadOverhead || b[0] != kStart) return std::nullopt;
    if (le32(b, 1) != query.length + kLongLengthField || b[9] != kKindDownloadAnswer)
        return std::nullopt;
    const auto named = typedVersion(readName(b));
    // Compares the parsed versions, not the name texts. Testing `named` on its own keeps two
    // unreadable names from passing as equal.
    if (!named || named != versionAfterDash(query.name)) return std::nullopt;
    const auto image = b.subspan(kDownloadImageOffset, length);
    if (le32(b, kDownloadImageOffset + length) != link::crc32NoFinal(image)) return std::nullopt;
    return link::Bytes(image.begin(), image.end());
}

std::optional<std::size_t> requestSize(std::span<const std::uint8_t> b) {
    if (b.size() < 5 || b[0] != kStart) return std::nullopt;
    const std::uint32_t field = le32(b, 1);
    if (field != kQueryLengthField && field != kLongLengthField) return std::nullopt;
    // 16 + 13 = 29 for a query and 28 + 13 = 41 for a download request, the exact sizes the two
    // request decoders insist on.
    return field + kFramingBytes;
}

std::optional<QueryRequest> decodeQueryRequest(std::span<const std::uint8_t> b) {
    if (b.size() != kQueryRequestSize || b[0] != kStart || b[9] != kKindQuery) return std::nullopt;
    if (le32(b, 1) != kQueryLengthField || !crc8Holds(b, 26)) return std::nullopt;
    return QueryRequest{le32(b, 5), readName(b)};
}

std::optional<DownloadRequest> decodeDownloadRequest(std::span<const std::uint8_t> b) {
    if (b.size() != kDownloadRequestSize || b[0] != kStart || b[9] != kKindDownload)
        return std::nullopt;
    if (le32(b, 1) != kLongLengthField || !crc8Holds(b, 38)) return std::nullopt;
    // Offset 26 holds the zero that the encoder puts there, so it is passed over.
    return DownloadRequest{le32(b, 5), readName(b), le32(b, 30), le32(b, 34)};
}

}  // namespace zr::firmware
