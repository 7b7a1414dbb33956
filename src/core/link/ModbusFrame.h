#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/link/LinkError.h"

namespace zr::link {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint8_t kReadHolding = 3;
inline constexpr std::uint8_t kWriteMultiple = 16;
// No frame of either side is longer.
inline constexpr std::size_t kMaxFrame = 1024;
// The most registers one function-3 answer can carry: its byte count is one byte.
inline constexpr std::uint16_t kMaxReadCount = 125;

// ---- Master side ----------------------------------------------------------------

// Address, function, payload and the CRC (high byte of the returned value first).
Bytes buildFrame(std::uint8_t address, std::uint8_t function,
                 std::span<const std::uint8_t> payload);
// Function 3: start register and count, high bytes first. Always 8 bytes.
Bytes buildReadRequest(std::uint8_t address, std::uint16_t reg, std::uint16_t count);
// Function 16 with `data` (an even number of bytes, already in wire order).
Bytes buildWriteRequest(std::uint8_t address, std::uint16_t reg,
                        std::span<const std::uint8_t> data);

constexpr std::size_t readAnswerLength(std::uint16_t count) {
    return 5u + 2u * count;
}
inline constexpr std::size_t kWriteAnswerLength = 8;
inline constexpr std::size_t kExceptionAnswerLength = 5;

// A whole exception answer: function code with bit 7 set and a matching CRC.
bool isExceptionAnswer(std::span<const std::uint8_t> frame);

struct AnswerCheck {
    LinkError error = LinkError::Ok;
    // Function 3: the N data bytes; function 16: the 6 bytes before the CRC. A view into
    // the answer that was checked.
    std::span<const std::uint8_t> data;
    std::uint8_t exceptionCode = 0;
    bool ok() const { return error == LinkError::Ok; }
};

// Checks an answer against the device address: length, address, function, byte count and
// CRC. An exception answer, an answer from another address or one whose byte count
// claims more data than arrived is rejected. Only the bytes given are looked at.
// With `readCount` (the registers a function-3 request asked for), a read answer whose
// byte count is not exactly twice that is WrongLength: a device that sends fewer bytes
// with a valid CRC and pads the frame to the length asked for must not pass.
AnswerCheck validateAnswer(std::span<const std::uint8_t> answer, std::uint8_t address,
                           std::optional<std::uint16_t> readCount = std::nullopt);

// ---- Device side (the simulator, and the decoder of command lines) -----------------

struct Request {
    std::uint8_t address = 0;
    std::uint8_t function = 0;
    std::uint16_t reg = 0;
    std::uint16_t count = 0;
    Bytes data;  // function 16: the data bytes in wire order
};

// The full length of the request frame that starts the buffer, once enough of it is in
// to tell; nullopt while more bytes are needed. Function 3 and unknown functions take
// 8 bytes, function 16 takes 9 + its byte count.
std::optional<std::size_t> requestFrameLength(std::span<const std::uint8_t> buffer);
// Decodes a whole request frame; nullopt when its CRC or layout is wrong.
std::optional<Request> parseRequest(std::span<const std::uint8_t> frame);

Bytes buildReadAnswer(std::uint8_t address, std::span<const std::uint8_t> data);
Bytes buildWriteAnswer(std::uint8_t address, std::uint16_t reg, std::uint16_t count);
Bytes buildExceptionAnswer(std::uint8_t address, std::uint8_t function, std::uint8_t code);

// Exchanges the two bytes of each whole pair; an odd last byte stays.
void swapPairs(std::span<std::uint8_t> data);

}  // namespace zr::link
