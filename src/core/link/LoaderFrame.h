#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "core/link/ModbusFrame.h"
#include "core/platform/Clock.h"

namespace zr::link {

// The firmware loader's own frames, on the same line and device address as Modbus.
//
// Request: 0x31, address, 0x82, total length (2, LE), send time (4, LE), command,
//          payload, CRC-8 over everything before it.                 (payload + 11 bytes)
// Answer:  0x3E, address, 0x92, total length L (2, LE), one free byte (the type code in
//          the search answer), command, L-8 data bytes, CRC-8.

inline constexpr std::size_t kLoaderRequestOverhead = 11;
inline constexpr std::size_t kLoaderAnswerOverhead = 8;

// Whole seconds from 1 January 2014 00:00:00 to `now`, both in local time.
std::uint32_t loaderSendTime(platform::WallTime now);

Bytes buildLoaderRequest(std::uint8_t address, std::uint8_t command,
                         std::span<const std::uint8_t> payload, std::uint32_t sendTime);

struct LoaderAnswer {
    std::uint8_t command = 0;
    std::uint8_t freeByte = 0;  // byte 5
    Bytes data;
};

// Valid when more than 5 bytes arrived, the start byte, address and direction byte are
// right, the length field fits within what arrived, and the CRC-8 matches.
std::optional<LoaderAnswer> checkLoaderAnswer(std::span<const std::uint8_t> bytes, std::uint8_t address);

// The answer to the broadcast search probe: 9 bytes whose byte 8 is the CRC-8 of bytes
// 0..7 and whose bytes 6 and 7 hold the search signature. Gives the device's address
// (byte 1) and type code (byte 5, 0 when it does not say).
struct SearchAnswer {
    std::uint8_t address = 0;
    std::uint8_t typeCode = 0;
};
std::optional<SearchAnswer> checkSearchAnswer(std::span<const std::uint8_t> bytes);

// ---- Device side ----

struct LoaderRequest {
    std::uint8_t address = 0;
    std::uint8_t command = 0;
    std::uint32_t sendTime = 0;
    Bytes payload;
};

// True when the buffer starts like a loader request rather than a Modbus frame.
bool looksLikeLoaderRequest(std::span<const std::uint8_t> buffer);
// The total length once the length field is in; nullopt before.
std::optional<std::size_t> loaderRequestLength(std::span<const std::uint8_t> buffer);
std::optional<LoaderRequest> parseLoaderRequest(std::span<const std::uint8_t> frame);
Bytes buildLoaderAnswer(std::uint8_t address, std::uint8_t freeByte, std::uint8_t command,
                        std::span<const std::uint8_t> data);
Bytes buildSearchAnswer(std::uint8_t address, std::uint8_t typeCode);

}  // namespace zr::link
