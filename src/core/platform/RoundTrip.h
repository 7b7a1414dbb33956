#pragma once

#include <array>
#include <chrono>
#include <cstddef>

namespace zr::platform {

// The round trip of a network connection as the answer time-outs need it: from the last
// few samples, kept between a floor (a server holds answers back for a character or
// two, and a busy computer wakes late) and a cap (one stray sample never makes every
// wait endless).
class RoundTrip {
  public:
    using Duration = std::chrono::steady_clock::duration;

    static constexpr std::chrono::milliseconds kFloor{5};
    static constexpr std::chrono::milliseconds kCap{2000};
    static constexpr std::size_t kSamples = 8;

    // Samples of the network alone take the largest recent one, so that a jittery link
    // is covered; samples that also hold a device's own answer time take the smallest,
    // which is nearest to what the network adds.
    enum class Pick { Largest, Smallest };
    explicit RoundTrip(Pick pick = Pick::Largest) : pick_(pick) {}

    void add(Duration sample);
    void reset() { count_ = next_ = 0; }
    std::chrono::milliseconds value() const;

  private:
    Pick pick_;
    std::array<Duration, kSamples> samples_{};
    std::size_t next_ = 0;
    std::size_t count_ = 0;
};

}  // namespace zr::platform
