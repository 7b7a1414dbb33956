#pragma once

#include <array>
#include <cstdint>

namespace zr::link {

// Values the device's firmware loader and this program must agree on. The simulator
// takes them from here too.

// Bytes 6 and 7 of the loader's answer to the search probe.
inline constexpr std::array<std::uint8_t, 2> kLoaderSearchSignature{0x4C, 0x44};

// The code sent with the restart command.
inline constexpr std::array<std::uint8_t, 8> kLoaderRestartCode{0x52, 0x45, 0x53, 0x54,
                                                                0x41, 0x52, 0x54, 0x21};

inline constexpr std::uint8_t kLoaderCmdHeader = 0x02;
inline constexpr std::uint8_t kLoaderCmdBlock = 0x06;
inline constexpr std::uint8_t kLoaderCmdRestart = 0xFE;
inline constexpr std::uint8_t kLoaderCmdSearch = 0xFF;
inline constexpr std::uint8_t kLoaderBroadcast = 0xFF;
// First data byte of an answer that accepts a block or the restart.
inline constexpr std::uint8_t kLoaderAccepted = 0x80;

// A device stuck in its loader listens at 115200 bit/s, 8-N-1 (speed list entry 4, format
// list entry 0), whatever line settings its application had: the faulty-controller
// search probes there.
inline constexpr int kLoaderSearchSpeedIndex = 4;
inline constexpr int kLoaderSearchFormatIndex = 0;

}  // namespace zr::link
