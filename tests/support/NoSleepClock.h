#pragma once

#include "core/platform/Clock.h"

namespace zr::test {

// Real time, but the pauses between exchanges are skipped: for long sequences whose
// pauses are not what a test looks at. Time-outs on the line still take their time.
class NoSleepClock final : public platform::Clock {
public:
    void sleepFor(platform::Millis) override {}
};

}  // namespace zr::test
