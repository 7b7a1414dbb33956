#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace zr::sim {

class VirtualDevice;

// The magnetic-tag reader's tags. A tag laid on the reader is reported through the
// new-card registers until it is taken away; writing register 34 while a tag lies there
// gives the tag the identifier 79 and the written serial part, which the next poll
// reports. A write with no tag on the reader changes no tag.

// A tag as it comes from the factory, before an identifier was written into it.
inline constexpr std::uint64_t kBlankTag = 78ull << 16;

void installTagBehaviour(VirtualDevice& device);
void presentTag(VirtualDevice& device, std::uint64_t identifier = kBlankTag);
void removeTag(VirtualDevice& device);
// The identifier of the tag on the reader; 0 when there is none.
std::uint64_t tagOnReader(VirtualDevice& device);

// A production bench for zrsim (--tag-cycle): a blank tag is laid on the reader for
// `period`, then taken away for `period`, over and over while the object lives.
class TagCycle {
  public:
    TagCycle(VirtualDevice& device, std::chrono::milliseconds period);
    ~TagCycle();
    TagCycle(const TagCycle&) = delete;
    TagCycle& operator=(const TagCycle&) = delete;

  private:
    VirtualDevice& device_;
    const std::chrono::milliseconds period_;
    std::mutex mutex_;
    std::condition_variable stopped_;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace zr::sim
