/*
 * Converts between wall-clock times, calendar fields and seconds counted without a time zone.
 * localWallSeconds takes the local fields from localTime and counts them as UTC through
 * daysFromCivil; civilTime undoes that count and civilTimeText formats its result. Both date
 * formulas work in years that start on 1 March, grouped in eras of 400 years or 146097 days.
 */
#include "core/platform/Clock.h"

#include <thread>

namespace zr::platform {

void Clock::sleepFor(Millis duration) {
    if (duration.count() > 0) std::this_thread::sleep_for(duration);
}

std::tm localTime(WallTime time) {
    const std::time_t t = std::chrono::system_clock::to_time_t(time);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &t);
#else
    localtime_r(&t, &local);
#endif
    return local;
}

std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // January and February count as months 10 and 11 of the year before, so the leap day comes
    // last. 1970-01-01 gives y 1969, era 4, yoe 369, doy 306 and doe 135080: 584388 + 135080 -
    // 719468 = 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

std::int64_t localWallSeconds(WallTime time) {
    const std::tm local = localTime(time);
    const std::int64_t days =
        daysFromCivil(local.tm_year + 1900LL, static_cast<unsigned>(local.tm_mon + 1),
                      static_cast<unsigned>(local.tm_mday));
    return days * 86400 + local.tm_hour * 3600LL + local.tm_min * 60LL + local.tm_sec;
}

// Worked out here rather than by the C library: Windows' gmtime_s refuses times before
// 1970, which the devices' 32-bit times reach (0xFFFFFFFF read as signed is -1).
std::tm civilTime(std::int64_t seconds) {
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    // Division truncates towards zero, so a time before 1970 borrows a day: -1 gives rest 86399 on
    // day -1, which is 1969-12-31 23:59:59.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // Days since 1970-01-01 to a civil date (proleptic Gregorian), the reverse of
    // daysFromCivil.
    const std::int64_t z = days + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp counts months from March as 0, so 10 and 11 are January and February, which belong to the
    // next calendar year.
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);

    std::tm tm{};
    tm.tm_year = static_cast<int>(y - 1900);
    tm.tm_mon = static_cast<int>(m) - 1;
    tm.tm_mday = static_cast<int>(d);
    tm.tm_hour = static_cast<int>(rest / 3600);
    tm.tm_min = static_cast<int>(rest / 60 % 60);
    tm.tm_sec = static_cast<int>(rest % 60);
    tm.tm_wday = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
    tm.tm_yday = static_cast<int>(days - daysFromCivil(y, 1, 1));
    return tm;
}

std::string civilTimeText(std::int64_t seconds, const char* format) {
    const std::tm tm = civilTime(seconds);
    char text[64];
    // strftime returns 0 when the text and its terminator do not fit in 64 bytes; the result is
    // then empty.
    return std::string(text, std::strftime(text, sizeof text, format, &tm));
}

Clock& Clock::system() {
    static Clock clock;
    return clock;
}

}  // namespace zr::platform
