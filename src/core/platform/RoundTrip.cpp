/*
 * Keeps recent samples in a ring and reports their largest, rounded up to whole milliseconds.
 */
#include "core/platform/RoundTrip.h"

#include <algorithm>

namespace zr::platform {

void RoundTrip::add(Duration sample) {
    samples_[next_] = std::max(sample, Duration::zero());
    next_ = (next_ + 1) % kSamples;
    count_ = std::min(count_ + 1, kSamples);
}

std::chrono::milliseconds RoundTrip::value() const {
    if (count_ == 0) return kFloor;
    const auto first = samples_.begin();
    // The ring fills from index 0, so the first `count_` entries are the valid ones, before and
    // after wrapping.
    const auto last = first + static_cast<std::ptrdiff_t>(count_);
    return std::clamp(std::chrono::ceil<std::chrono::milliseconds>(*std::max_element(first, last)),
                      kFloor, kCap);
}

}  // namespace zr::platform
