#pragma once

#include <memory>
#include <mutex>
#include <utility>

#include "core/firmware/ImageFile.h"

namespace zr::firmware {

// The one selected image of a run, handed from the window's thread to the device thread:
// the window selects or forgets it, flashing takes it. Safe from both threads.
class ImageSlot {
  public:
    void select(std::shared_ptr<const SelectedImage> image) {
        std::lock_guard lock(mutex_);
        image_ = std::move(image);
    }
    void forget() { select(nullptr); }
    // The image, which stays selected.
    std::shared_ptr<const SelectedImage> selected() const {
        std::lock_guard lock(mutex_);
        return image_;
    }
    // The image, released from the slot: a flash takes it so, and flashing again needs a
    // new choice.
    std::shared_ptr<const SelectedImage> take() {
        std::lock_guard lock(mutex_);
        return std::exchange(image_, nullptr);
    }

  private:
    mutable std::mutex mutex_;
    std::shared_ptr<const SelectedImage> image_;
};

}  // namespace zr::firmware
