/*
 * Parses, prints and packs the build time of a firmware image. Text is checked against the
 * calendar when parsed, whereas formatting and packing take their fields as they are.
 */
#include "core/firmware/CompileTime.h"

#include <cstdio>

#include "core/firmware/TextScan.h"

namespace zr::firmware {

namespace {

bool leapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && leapYear(year) ? 29 : kDays[month - 1];
}

bool valid(const CompileTime& t) {
    // The month is checked before daysInMonth uses it as an array index.
    if (t.year < 1 || t.year > 9999 || t.month < 1 || t.month > 12) return false;
    if (t.day < 1 || t.day > daysInMonth(t.year, t.month)) return false;
    return t.hour >= 0 && t.hour < 24 && t.minute >= 0 && t.minute < 60 && t.second >= 0 &&
           t.second < 60;
}

// The zero of the date-time type the image files were made with.
constexpr CompileTime kDateTimeZero{1899, 12, 30, 0, 0, 0};

}  // namespace

std::optional<CompileTime> parseCompileDate(std::string_view text) {
    const auto n = scanNumbers(text, "%d.%d.%d %d:%d:%d");
    if (n.size() != 6) return std::nullopt;
    // The text has the day first and the struct the year first: 05.03.2024 becomes {2024, 3, 5,
    // ...}.
    const CompileTime t{n[2], n[1], n[0], n[3], n[4], n[5]};
    if (!valid(t)) return std::nullopt;
    return t;
}

std::string formatCompileTime(const CompileTime& t) {
    char text[48];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d:%02d", t.day, t.month, t.year,
                  t.hour, t.minute, t.second);
    return text;
}

CompileTime compileTimeOf(const std::tm& local) {
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
            local.tm_hour,        local.tm_min,     local.tm_sec};
}

std::uint32_t packCompileTime(const std::optional<CompileTime>& time) {
    const CompileTime& t = time ? *time : kDateTimeZero;
    // Every month counts as 31 days and a year as 372, so the result orders times but is not a
    // true count of seconds. 01.02.2010 00:00:00 gives 32140800 + 2678400 = 34819200. Times before
    // 2009 are negative and wrap modulo 2^32; a missing time gives -3503520000, stored as
    // 791447296.
    const long long seconds = (t.year - 2009LL) * 32140800LL + (t.month - 1LL) * 2678400LL +
                              (t.day - 1LL) * 86400LL + t.hour * 3600LL + t.minute * 60LL +
                              t.second;
    return static_cast<std::uint32_t>(static_cast<unsigned long long>(seconds));
}

}  // namespace zr::firmware
