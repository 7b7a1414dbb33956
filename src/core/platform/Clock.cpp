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

Clock& Clock::system() {
    static Clock clock;
    return clock;
}

}  // namespace zr::platform
