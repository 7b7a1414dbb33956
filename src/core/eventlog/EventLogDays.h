#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/eventlog/EventLogRecord.h"

namespace zr::eventlog {

// Fuel dispensed on one day (UTC), from the log's transactions.
struct DayLitres {
    std::uint32_t day = 0;  // the day's first second since 1970
    std::int64_t millilitres = 0;
    int fuellings = 0;
    std::string dateText() const;  // "dd.mm.yyyy"
    double litres() const { return millilitres * 0.001; }
    bool operator==(const DayLitres&) const = default;
};

// The days on which fuel was dispensed, in date order; events do not count.
std::vector<DayLitres> litresPerDay(const std::vector<EventLogEntry>& entries);

}  // namespace zr::eventlog
