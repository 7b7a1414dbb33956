#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>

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

// The local wall-clock time as seconds since 1970-01-01 00:00:00, counted as if it were
// UTC: the devices keep local time this way.
std::int64_t localWallSeconds(WallTime time);
// Seconds since 1970 broken down without any time-zone shift (the reverse of the above).
std::tm civilTime(std::int64_t seconds);
// The same as text, by a strftime format ("%d.%m.%Y  %H:%M:%S").
std::string civilTimeText(std::int64_t seconds, const char* format);
// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day);

}  // namespace zr::platform
