#include "core/platform/Clock.h"

#include <thread>

namespace zr::platform {

void Clock::sleepFor(Millis duration) {
    if (duration.count() > 0) std::this_thread::sleep_for(duration);
}

Clock& Clock::system() {
    static Clock clock;
    return clock;
}

}  // namespace zr::platform
