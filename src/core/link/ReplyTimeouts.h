#pragma once

#include <chrono>

namespace zr::link {

// Reply time-outs that follow the speed index of the speed list: factor 8 at 9600 and
// 19200 bit/s, 4 above. A read waits factor x 50 ms, a configuration or clock write
// factor x 100 ms. Indexes outside 0..4 are taken modulo 5.
std::chrono::milliseconds readTimeout(int speedIndex);
std::chrono::milliseconds writeTimeout(int speedIndex);

}  // namespace zr::link
