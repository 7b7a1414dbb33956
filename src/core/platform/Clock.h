#pragma once

#include <chrono>
#include <ctime>

namespace zr::platform {

using Millis = std::chrono::milliseconds;
using SteadyTime = std::chrono::steady_clock::time_point;
using WallTime = std::chrono::system_clock::time_point;

// Time as the system sees it: a monotonic "now" for time-outs, the wall clock for
// time stamps the device keeps, and sleeps. Tests substitute their own to fix "now".
class Clock {
public:
    virtual ~Clock() = default;
    virtual SteadyTime now() const { return std::chrono::steady_clock::now(); }
    virtual WallTime wallNow() const { return std::chrono::system_clock::now(); }
    virtual void sleepFor(Millis duration);

    // The clock of the running system.
    static Clock& system();
};

// A wall-clock time broken down in the local time zone.
std::tm localTime(WallTime time);

}  // namespace zr::platform
