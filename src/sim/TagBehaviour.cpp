/*
 * Lays a tag on a simulated reader, takes it off, and lets a register write renumber it; TagCycle
 * alternates the first two on its own thread. What counts as the tag present is the number decoded
 * from the block at kRegNewCard, where 0 means none.
 */
#include "sim/TagBehaviour.h"

#include "core/cards/NewCards.h"
#include "core/cards/TagIdentifier.h"
#include "sim/DeviceRegisters.h"
#include "sim/DeviceStatus.h"
#include "sim/VirtualDevice.h"

namespace zr::sim {

namespace {
// The reader reports its tags in the dotted form, as the identifier's two parts.
constexpr int kTagForm = 0;

std::uint64_t tagIn(RegisterMemory& m) {
    return cards::decodeNewCardBlock(m.bytes(kRegNewCard, 4), false).number;
}
}  // namespace

void installTagBehaviour(VirtualDevice& device) {
    device.onWrite(kRegTagId, 1,
                   [](RegisterMemory& m, std::uint16_t, std::span<const std::uint8_t>) {
                       // Without a tag the write leaves the block alone.
                       if (tagIn(m) != 0) {
                           // Only the low 16 bits come from the register; the part above them is
                           // fixed.
                           const std::uint64_t identifier =
                               (std::uint64_t{cards::kTagHighPart} << 16) | m.word(kRegTagId);
                           m.setBytes(kRegNewCard, cards::encodeNewCardBlock(identifier, kTagForm));
                       }
                       return std::optional<std::uint8_t>();
                   });
}

void presentTag(VirtualDevice& device, std::uint64_t identifier) {
    presentCard(device, identifier, kTagForm);
}

void removeTag(VirtualDevice& device) {
    removeCard(device);
}

std::uint64_t tagOnReader(VirtualDevice& device) {
    return device.withMemory([](RegisterMemory& m) { return tagIn(m); });
}

TagCycle::TagCycle(VirtualDevice& device, std::chrono::milliseconds period)
    : device_(device), period_(period) {
    thread_ = std::thread([this] {
        std::unique_lock lock(mutex_);
        for (bool laid = true;; laid = !laid) {
            if (laid)
                presentTag(device_);
            else
                removeTag(device_);
            // The wait releases the mutex, and its predicate keeps a stray wakeup from swapping
            // the tag early.
            if (stopped_.wait_for(lock, period_, [this] { return stop_; })) return;
        }
    });
}

TagCycle::~TagCycle() {
    {
        // Set under the mutex so that the thread cannot miss it between its check and its wait.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    stopped_.notify_all();
    thread_.join();
}

}  // namespace zr::sim
