#include "sim/FrameAssembler.h"

#include "core/link/LoaderFrame.h"

namespace zr::sim {

void FrameAssembler::push(std::span<const std::uint8_t> bytes) {
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

std::optional<std::size_t> FrameAssembler::frameLength() const {
    if (link::looksLikeLoaderRequest(buffer_)) return link::loaderRequestLength(buffer_);
    // 0x31 may still turn out to start a loader frame: wait for its third byte.
    if (buffer_.size() < 3 && !buffer_.empty() && buffer_[0] == 0x31) return std::nullopt;
    return link::requestFrameLength(buffer_);
}

std::optional<link::Bytes> FrameAssembler::next() {
    for (;;) {
        const auto length = frameLength();
        if (!length) return std::nullopt;
        if (*length < 4 || *length > link::kMaxFrame) {
            // Nothing sensible starts here: resynchronise on the next byte.
            buffer_.erase(buffer_.begin());
            continue;
        }
        if (buffer_.size() < *length) return std::nullopt;
        link::Bytes frame(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(*length));
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(*length));
        return frame;
    }
}

}  // namespace zr::sim
