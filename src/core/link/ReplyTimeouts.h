#pragma once

#include <chrono>

#include "core/platform/Transport.h"

namespace zr::link {

// Reply time-outs that follow the speed index of the speed list: factor 8 at 9600 and
// 19200 bit/s, 4 above. A read waits factor x 50 ms, a configuration or clock write
// factor x 100 ms. Indexes outside 0..4 are taken modulo 5.
std::chrono::milliseconds readTimeout(int speedIndex);
std::chrono::milliseconds writeTimeout(int speedIndex);

// The time-outs of the device and its loader are those of a local line. Every wait for an
// answer goes through here: on a network port it gets the connection's round trip on top,
// so that a slow link times nothing out and a fast one adds next to nothing.
std::chrono::milliseconds answerTimeout(const platform::Transport& transport,
                                        std::chrono::milliseconds lineTimeout);

}  // namespace zr::link
