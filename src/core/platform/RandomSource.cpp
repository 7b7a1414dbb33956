#include "core/platform/RandomSource.h"

#include <mutex>
#include <random>

namespace zr::platform {

namespace {

class SystemRandom final : public RandomSource {
  public:
    std::uint32_t next() override {
        std::lock_guard lock(mutex_);
        return static_cast<std::uint32_t>(device_());
    }

  private:
    std::mutex mutex_;
    std::random_device device_;
};

}  // namespace

std::uint32_t RandomSource::below(std::uint32_t n) {
    // Drop the top values that would make the low ones more likely than the rest.
    const std::uint32_t limit = UINT32_MAX - UINT32_MAX % n;
    for (;;) {
        const std::uint32_t v = next();
        if (v < limit) return v % n;
    }
}

RandomSource& RandomSource::system() {
    static SystemRandom source;
    return source;
}

}  // namespace zr::platform
