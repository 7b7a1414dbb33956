#pragma once

#include <array>
#include <chrono>
#include <cstddef>

namespace zr::platform {

// The round trip of a network connection as the answer time-outs need it: the largest of
// the last few samples (a jittery link is covered), kept between a floor (a server holds
// answers back for a character or two, and a busy computer wakes late) and a cap (one
// stray sample never makes every wait endless).
class RoundTrip {
  public:
    using Duration = std::chrono::steady_clock::duration;

    static constexpr std::chrono::milliseconds kFloor{5};
    static constexpr std::chrono::milliseconds kCap{2000};
    static constexpr std::size_t kSamples = 8;

    void add(Duration sample);
    void reset() { count_ = next_ = 0; }
    std::chrono::milliseconds value() const;

  private:
    std::array<Duration, kSamples> samples_{};
    std::size_t next_ = 0;
    std::size_t count_ = 0;
};

}  // namespace zr::platform
