#pragma once

#include <cstdint>

namespace zr::platform {

// Where random numbers come from, so that tests can fix them. The system source draws
// from the operating system's cryptographic generator: generated passwords must not be
// guessable from the time they were made.
class RandomSource {
  public:
    virtual ~RandomSource() = default;
    virtual std::uint32_t next() = 0;

    // A number in 0 .. n-1, every value equally likely (n > 0).
    std::uint32_t below(std::uint32_t n);

    static RandomSource& system();
};

}  // namespace zr::platform
