#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace zr::firmware {

// An image's compile date and time, as its file states it.
struct CompileTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    bool operator==(const CompileTime&) const = default;
};

// The compile-date text, day.month.year hour:minute:second ("%d.%d.%d %d:%d:%d").
// nullopt unless six numbers are read and they make a real date and time of the years
// 1..9999 (the 31st of February does not).
std::optional<CompileTime> parseCompileDate(std::string_view text);

// "dd.mm.yyyy hh:mm:ss", as the update client writes it into a stored image.
std::string formatCompileTime(const CompileTime& time);
CompileTime compileTimeOf(const std::tm& local);

// The compile time as the loader takes it in the image header: seconds from 2009 in a
// calendar of 31-day months and 12-month years, modulo 2^32. An image without one is
// packed from 30 December 1899 00:00:00, which gives 791,447,296.
std::uint32_t packCompileTime(const std::optional<CompileTime>& time);

}  // namespace zr::firmware
