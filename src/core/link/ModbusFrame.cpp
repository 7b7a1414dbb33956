/*
 * Builds and validates Modbus frames for the asking side and the answering side. Every builder
 * ends in buildFrame, which adds the address, function and CRC, and the checkers verify that CRC
 * through crcMatches. Register numbers, counts and the CRC value go high byte first. Register data
 * is copied in the order given, and swapPairs exchanges the bytes of each register where the other
 * order is needed.
 */
#include "core/link/ModbusFrame.h"

#include <utility>

#include "core/link/Crc16.h"

namespace zr::link {

namespace {

void putBe16(Bytes& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

std::uint16_t be16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>((b[at] << 8) | b[at + 1]);
}

// The caller guarantees bodyLength + 2 bytes. The byte order must stay the same as in the putBe16
// call of buildFrame, or frames built here would fail their own check.
bool crcMatches(std::span<const std::uint8_t> frame, std::size_t bodyLength) {
    const std::uint16_t crc = crc16(frame.first(bodyLength));
    return frame[bodyLength] == static_cast<std::uint8_t>(crc >> 8) &&
           frame[bodyLength + 1] == static_cast<std::uint8_t>(crc);
}

}  // namespace

Bytes buildFrame(std::uint8_t address, std::uint8_t function,
                 std::span<const std::uint8_t> payload) {
    Bytes frame;
    frame.reserve(payload.size() + 4);
    frame.push_back(address);
    frame.push_back(function);
    frame.insert(frame.end(), payload.begin(), payload.end());
    putBe16(frame, crc16(frame));
    return frame;
}

Bytes buildReadRequest(std::uint8_t address, std::uint16_t reg, std::uint16_t count) {
    Bytes payload;
    putBe16(payload, reg);
    putBe16(payload, count);
    return buildFrame(address, kReadHolding, payload);
}

Bytes buildWriteRequest(std::uint8_t address, std::uint16_t reg,
                        std::span<const std::uint8_t> data) {
    // Only whole registers are sent: 5 bytes give a count of 2 and 4 data bytes. The byte count
    // below is a single byte, so 127 registers is the most it can express.
    const auto count = static_cast<std::uint16_t>(data.size() / 2);
    Bytes payload;
    putBe16(payload, reg);
    putBe16(payload, count);
    payload.push_back(static_cast<std::uint8_t>(count * 2));
    payload.insert(payload.end(), data.begin(), data.begin() + count * 2);
    return buildFrame(address, kWriteMultiple, payload);
}

bool isExceptionAnswer(std::span<const std::uint8_t> frame) {
    // The size test has to come first, as it makes the reads of byte 1 and of the CRC at bytes 3
    // and 4 valid.
    return frame.size() == kExceptionAnswerLength && (frame[1] & 0x80) && crcMatches(frame, 3);
}

// The order of the tests decides which error is reported: size, address, exception bit, function
// and length, CRC, and last the length the caller wanted. Each test also makes the reads of the
// next one valid.
AnswerCheck validateAnswer(std::span<const std::uint8_t> answer, std::uint8_t address,
                           std::optional<std::uint16_t> readCount) {
    AnswerCheck r;
    if (answer.size() < 5) {
        r.error = answer.empty() ? LinkError::NoAnswer : LinkError::ShortAnswer;
        return r;
    }
    if (answer[0] != address) {
        r.error = LinkError::ForeignAddress;
        return r;
    }
    const std::uint8_t function = answer[1];
    // Tested before the six-byte minimum below, which would turn a complete exception answer into
    // ShortAnswer.
    if (function & 0x80) {
        // An exception answer is five bytes: address, function | 0x80, code, CRC.
        r.error = crcMatches(answer, 3) ? LinkError::ExceptionAnswer : LinkError::BadCrc;
        r.exceptionCode = answer[2];
        return r;
    }
    if (answer.size() < 6) {
        r.error = LinkError::ShortAnswer;
        return r;
    }
    if (function == kReadHolding) {
        const std::size_t n = answer[2];
        // The 5 extra bytes are address, function, byte count and CRC, so two registers with n = 4
        // need 9 bytes. Anything beyond that is ignored.
        if (answer.size() < n + 5) {
            r.error = LinkError::ShortAnswer;
            return r;
        }
        if (!crcMatches(answer, n + 3)) {
            r.error = LinkError::BadCrc;
            return r;
        }
        // Comes after the CRC test, so WrongLength means an intact frame of another size: a
        // readCount of 2 wants n = 4. Without a readCount any length passes.
        if (readCount && n != 2u * *readCount) {
            r.error = LinkError::WrongLength;
            return r;
        }
        r.data = answer.subspan(3, n);
        return r;
    }
    if (function == kWriteMultiple) {
        if (answer.size() < kWriteAnswerLength) {
            r.error = LinkError::ShortAnswer;
            return r;
        }
        if (!crcMatches(answer, 6)) {
            r.error = LinkError::BadCrc;
            return r;
        }
        // Returns the six bytes before the CRC, address and function included, unlike a read
        // answer, which gives register data only. readCount plays no part here.
        r.data = answer.subspan(0, 6);
        return r;
    }
    r.error = LinkError::UnexpectedFunction;
    return r;
}

std::optional<std::size_t> requestFrameLength(std::span<const std::uint8_t> buffer) {
    if (buffer.size() < 2) return std::nullopt;
    // Any function other than a multiple write is taken as 8 bytes: address, function, register,
    // count and CRC.
    if (buffer[1] != kWriteMultiple) return 8;
    // Byte 6 is the byte count, so the length is unknown until 7 bytes are in. Writing two
    // registers gives 9 + 4 = 13.
    if (buffer.size() < 7) return std::nullopt;
    return 9u + buffer[6];
}

std::optional<Request> parseRequest(std::span<const std::uint8_t> frame) {
    if (frame.size() < 8) return std::nullopt;
    const auto length = requestFrameLength(frame);
    // The frame must be exactly as long as it declares; trailing bytes make it invalid here,
    // unlike in validateAnswer.
    if (!length || *length != frame.size()) return std::nullopt;
    if (!crcMatches(frame, frame.size() - 2)) return std::nullopt;
    Request r;
    r.address = frame[0];
    r.function = frame[1];
    r.reg = be16(frame, 2);
    r.count = be16(frame, 4);
    if (r.function == kWriteMultiple) {
        // Data starts after the byte count at byte 6 and stops before the two CRC bytes.
        r.data.assign(frame.begin() + 7, frame.end() - 2);
    }
    return r;
}

Bytes buildReadAnswer(std::uint8_t address, std::span<const std::uint8_t> data) {
    Bytes payload;
    // The byte count is one byte, so data must not exceed 255 bytes.
    payload.push_back(static_cast<std::uint8_t>(data.size()));
    payload.insert(payload.end(), data.begin(), data.end());
    return buildFrame(address, kReadHolding, payload);
}

Bytes buildWriteAnswer(std::uint8_t address, std::uint16_t reg, std::uint16_t count) {
    Bytes payload;
    putBe16(payload, reg);
    putBe16(payload, count);
    return buildFrame(address, kWriteMultiple, payload);
}

Bytes buildExceptionAnswer(std::uint8_t address, std::uint8_t function, std::uint8_t code) {
    const std::uint8_t payload[] = {code};
    // Function 3 becomes 0x83, the bit validateAnswer tests, and the single code byte gives a
    // frame of five bytes.
    return buildFrame(address, static_cast<std::uint8_t>(function | 0x80), payload);
}

void swapPairs(std::span<std::uint8_t> data) {
    // Comparing i + 1 with the size avoids an underflow on empty data and leaves an odd last byte
    // alone: 1 2 3 4 5 becomes 2 1 4 3 5.
    for (std::size_t i = 0; i + 1 < data.size(); i += 2) std::swap(data[i], data[i + 1]);
}

}  // namespace zr::link
