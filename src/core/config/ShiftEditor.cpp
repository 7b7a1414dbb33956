/*
 * Keeps start, end and duration of a shift in step and converts them to and from register values,
 * with times wrapped into one day.
 */
#include "core/config/ShiftEditor.h"

namespace zr::config {

namespace {
int timeOfDay(int minutes) {
    // The remainder keeps the sign in C++: -30 stays -30 and needs a day added to become 1410,
    // which is 23:30.
    const int m = minutes % kMinutesPerDay;
    return m < 0 ? m + kMinutesPerDay : m;
}
}  // namespace

ShiftTimes withShiftBoundChanged(ShiftTimes s) {
    const int length = s.ShiftEnd - s.ShiftBegin;
    // From 22:00 to 06:00 the difference is 360 - 1320 = -960, and a day more makes it 480
    // minutes.
    s.ShiftTime = length > 0 ? length : length + kMinutesPerDay;
    return s;
}

ShiftTimes withShiftDurationChanged(ShiftTimes s) {
    s.ShiftEnd = timeOfDay(s.ShiftBegin + s.ShiftTime);
    return s;
}

std::uint16_t shiftStartRegister(const ShiftTimes& s) {
    return static_cast<std::uint16_t>(timeOfDay(s.ShiftBegin));
}

std::uint16_t shiftDurationRegister(const ShiftTimes& s) {
    return static_cast<std::uint16_t>(timeOfDay(s.ShiftTime));
}

ShiftTimes shiftFromRegisters(std::uint16_t start, std::uint16_t duration) {
    const int begin = timeOfDay(start);
    // A stored 0 gives a duration of 0 and an end equal to the start, and is written again as 0.
    const int length = timeOfDay(duration);
    return {begin, timeOfDay(begin + length), length};
}

}  // namespace zr::config
