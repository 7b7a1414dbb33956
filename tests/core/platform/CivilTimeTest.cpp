// Seconds since 1970 broken down without a time zone, before 1970 as well: the devices'
// 32-bit times read as signed reach back to 1901.
#include <gtest/gtest.h>

#include "core/platform/Clock.h"

namespace zr::platform {
namespace {

TEST(CivilTime, DatesEitherSideOf1970) {
    const struct {
        std::int64_t seconds;
        int year, month, day, hour, minute, second, weekday, yearDay;
    } cases[] = {
        {0, 1970, 1, 1, 0, 0, 0, 4, 0},
        {-1, 1969, 12, 31, 23, 59, 59, 3, 364},
        {1700000000, 2023, 11, 14, 22, 13, 20, 2, 317},
        {951782400, 2000, 2, 29, 0, 0, 0, 2, 59},
        {-2147483648LL, 1901, 12, 13, 20, 45, 52, 5, 346},
        {4294967295LL, 2106, 2, 7, 6, 28, 15, 0, 37},
    };
    for (const auto& c : cases) {
        const std::tm tm = civilTime(c.seconds);
        EXPECT_EQ(tm.tm_year + 1900, c.year) << c.seconds;
        EXPECT_EQ(tm.tm_mon + 1, c.month) << c.seconds;
        EXPECT_EQ(tm.tm_mday, c.day) << c.seconds;
        EXPECT_EQ(tm.tm_hour, c.hour) << c.seconds;
        EXPECT_EQ(tm.tm_min, c.minute) << c.seconds;
        EXPECT_EQ(tm.tm_sec, c.second) << c.seconds;
        EXPECT_EQ(tm.tm_wday, c.weekday) << c.seconds;
        EXPECT_EQ(tm.tm_yday, c.yearDay) << c.seconds;
    }
}

}  // namespace
}  // namespace zr::platform
