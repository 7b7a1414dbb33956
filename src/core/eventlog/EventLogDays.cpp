/*
 * Sums the dispensed fuel by UTC day, using a map keyed by the day's first second so that the
 * result comes out in date order.
 */
#include "core/eventlog/EventLogDays.h"

#include <map>

#include "core/platform/Clock.h"

namespace zr::eventlog {

namespace {
constexpr std::uint32_t kDay = 86400;
}  // namespace

std::string DayLitres::dateText() const {
    return platform::civilTimeText(day, "%d.%m.%Y");
}

std::vector<DayLitres> litresPerDay(const std::vector<EventLogEntry>& entries) {
    std::map<std::uint32_t, DayLitres> days;
    for (const EventLogEntry& e : entries) {
        if (e.record.event) continue;
        // Time 90000 gives 90000 - 3600 = 86400, the start of the second day.
        const std::uint32_t day = e.record.time - e.record.time % kDay;
        // A new day starts from zero totals.
        DayLitres& d = days[day];
        d.day = day;
        d.millilitres += e.record.fuelMl;
        ++d.fuellings;
    }
    std::vector<DayLitres> out;
    out.reserve(days.size());
    for (const auto& [day, total] : days) out.push_back(total);
    return out;
}

}  // namespace zr::eventlog
