#pragma once

#include <chrono>
#include <cstddef>

#include "core/platform/LineSettings.h"

#include "core/platform/Transport.h"

namespace zr::link {

// Reply time-outs that follow the speed index of the speed list: factor 8 at 9600 and
// 19200 bit/s, 4 above. A read waits factor x 50 ms, a configuration or clock write
// factor x 100 ms. Indexes outside 0..4 are taken modulo 5.
std::chrono::milliseconds readTimeout(int speedIndex);
std::chrono::milliseconds writeTimeout(int speedIndex);

// What `characters` take on the wire at these line settings, start and stop bits and
// parity included.
std::chrono::microseconds wireTime(std::size_t characters, const platform::LineSettings& line);

// The time a device is given to turn round after the last character of a request: the
// Modbus end-of-frame silence of 3.5 characters (4 ms at 9600 bit/s, 1.75 ms from 19200
// up), a few ms in the device's firmware, 1 ms of a USB adapter's latency timer once the
// driver is asked for low latency (16 ms without, which this would not cover), a 1 ms
// USB frame each way, and a few ms of a busy PC's scheduler. 20 ms covers all of that
// with room to spare and is a fifth of the 100 ms the device search was given.
inline constexpr std::chrono::milliseconds kTurnaroundMargin{20};

// The answer time of the fast probe: the one-register read of the type register (8 bytes
// out, 7 back) on the wire at these settings plus `margin`, in whole milliseconds.
std::chrono::milliseconds probeTimeout(const platform::LineSettings& line,
                                       std::chrono::milliseconds margin);

// The time-outs of the device and its loader are those of a local line. Every wait for an
// answer goes through here: on a network port it gets the connection's round trip on top,
// so that a slow link times nothing out and a fast one adds next to nothing.
std::chrono::milliseconds answerTimeout(const platform::Transport& transport,
                                        std::chrono::milliseconds lineTimeout);

}  // namespace zr::link
