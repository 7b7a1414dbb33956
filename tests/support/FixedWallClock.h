#pragma once

#include "core/platform/Clock.h"

namespace zr::test {

// The system's clock with the wall-clock time fixed, so that a test knows what time the
// program writes; time-outs and sleeps stay real.
class FixedWallClock final : public platform::Clock {
  public:
    explicit FixedWallClock(platform::WallTime now) : now_(now) {}
    platform::WallTime wallNow() const override { return now_; }

  private:
    platform::WallTime now_;
};

}  // namespace zr::test
