/*
 * Simulates two card lists behind the device's registers: the current one, which can be read and
 * written, and the old one, which is read only and keeps the state from before the latest series
 * of writes. Records live in CardMemory and not in the registers, because consecutive records
 * start one register apart whatever their length. The handlers turn a register range into record
 * indexes through blockOf, then copy under the store's mutex. The first write of a series saves
 * the current list and header as the old ones, and a header write ends the series.
 */
#include "sim/CardMemory.h"

#include <algorithm>
#include <memory>

#include "core/cards/CardTransfer.h"
#include "core/cards/SurnameMode.h"
#include "sim/DeviceRegisters.h"
#include "sim/VirtualDevice.h"

namespace zr::sim {

namespace {

constexpr std::uint8_t kIllegalAddress = 0x02;
constexpr std::uint16_t kHeaderRegisters = cards::kCardListHeaderBytes / 2;
// Registers a request may reach past the last record's address: a full block.
constexpr std::uint16_t kRecordRegisters = CardMemory::kSlots + 125;

using Refusal = std::optional<std::uint8_t>;

// One step of a countdown fault: true when it reaches the request it names.
bool takeCountdown(std::atomic<int>& left) {
    // A negative count is idle. With 2 set, the first request leaves 1, the second leaves 0, and
    // the third returns true and leaves -1, so the fault strikes once. A failed exchange reloads
    // `n`, so two threads cannot take the same step.
    int n = left.load();
    while (n >= 0 && !left.compare_exchange_weak(n, n - 1)) {
    }
    return n == 0;
}

// The mode register is read at each request, so a change of mode at once changes what counts as a
// whole record.
std::size_t recordBytesNow(const RegisterMemory& m) {
    return cards::recordLayout(m.word(kRegSurnameMode) == 1).recordBytes;
}

// The records a request covers, or the refusal it gets.
struct Block {
    std::size_t first = 0;
    std::size_t count = 0;
    std::size_t recordBytes = 0;
};
// A register offset is a record index, not a byte position. If a record took 16 bytes, 16
// registers at offset 5 would be 32 bytes, records 5 and 6, while 15 registers would be 30 bytes
// and refused.
std::optional<Block> blockOf(const RegisterMemory& m, std::uint16_t firstRecordRegister,
                             std::uint16_t reg, std::size_t bytes, Refusal& refusal) {
    Block b;
    b.first = reg - firstRecordRegister;
    b.recordBytes = recordBytesNow(m);
    b.count = bytes / b.recordBytes;
    // Only whole records are addressable: anything else is refused as a register the
    // device does not have.
    if (bytes % b.recordBytes != 0 || b.first + b.count > CardMemory::kSlots) {
        refusal = kIllegalAddress;
        return std::nullopt;
    }
    return b;
}

void installList(VirtualDevice& device, const std::shared_ptr<CardMemory>& cards, bool oldList) {
    const cards::CardListRegisters regs = oldList ? cards::kOldList : cards::kCurrentList;
    device.withMemory([&](RegisterMemory& m) {
        m.hold(regs.header, kHeaderRegisters);
        // The registers start with the same bytes as the store's own header, so the two agree
        // before the first write.
        m.setBytes(regs.header, std::vector<std::uint8_t>(cards::kCardListHeaderBytes, 0xFF));
        m.hold(regs.firstRecord, kRecordRegisters);
    });
    Faults* faults = &device.faults();
    device.onRead(
        regs.firstRecord, kRecordRegisters,
        [cards, faults, regs, oldList](RegisterMemory& m, std::uint16_t reg, std::uint16_t count) {
            Refusal refusal;
            const auto b = blockOf(m, regs.firstRecord, reg, std::size_t{count} * 2, refusal);
            if (!b) return refusal;
            // The registers are only a window that each accepted read refills from the store, so
            // what an earlier overlapping read left there does not matter.
            m.setBytes(reg, cards->records(oldList, b->first, b->count, b->recordBytes));
            // Refused requests return earlier and do not advance the countdown.
            if (takeCountdown(faults->loseCardBlockAnswer)) faults->loseNextAnswer = true;
            return Refusal();
        });
    if (oldList) {
        const auto readOnly = [](RegisterMemory&, std::uint16_t, std::span<const std::uint8_t>) {
            return Refusal(kIllegalAddress);
        };
        device.onWrite(regs.header, kHeaderRegisters, readOnly);
        device.onWrite(regs.firstRecord, kRecordRegisters, readOnly);
        return;
    }
    // The old list takes the current one when a write begins.
    const auto begin = [cards](RegisterMemory& m) {
        // A header comes back only for the first write of a series; later writes leave the old
        // list's header alone.
        if (auto header = cards->beginWrite()) m.setBytes(cards::kOldList.header, *header);
    };
    device.onWrite(regs.firstRecord, kRecordRegisters,
                   [cards, faults, regs, begin](RegisterMemory& m, std::uint16_t reg,
                                                std::span<const std::uint8_t> data) {
                       Refusal refusal;
                       const auto b = blockOf(m, regs.firstRecord, reg, data.size(), refusal);
                       if (!b) return refusal;
                       // This follows the check, so a refused block starts no series, and precedes
                       // setRecords, or the old list would already contain the new records.
                       begin(m);
                       cards->setRecords(false, b->first, data, b->recordBytes);
                       // The records are stored before the answer is lost. A client that repeats
                       // the block writes the same slots again, and the open series keeps the old
                       // list from being replaced.
                       if (takeCountdown(faults->loseCardBlockAnswer))
                           faults->loseNextAnswer = true;
                       return Refusal();
                   });
    device.onWrite(regs.header, kHeaderRegisters,
                   [cards, begin](RegisterMemory& m, std::uint16_t, std::span<const std::uint8_t>) {
                       // A header written without any records before it also saves the old list
                       // first; headerWritten then closes the series.
                       begin(m);
                       cards->headerWritten(m.bytes(cards::kCurrentList.header, kHeaderRegisters));
                       return Refusal();
                   });
}

}  // namespace

CardMemory::CardMemory()
    : current_(kSlots), old_(kSlots), header_(cards::kCardListHeaderBytes, 0xFF) {}

// `recordBytes` must not exceed the size of a slot. Indexes past the last slot are left out, so
// the result can be shorter than asked.
std::vector<std::uint8_t> CardMemory::records(bool oldList, std::size_t first, std::size_t count,
                                              std::size_t recordBytes) const {
    std::lock_guard lock(mutex_);
    const Slots& slots = oldList ? old_ : current_;
    std::vector<std::uint8_t> out;
    out.reserve(count * recordBytes);
    for (std::size_t k = first; k < first + count && k < slots.size(); ++k)
        out.insert(out.end(), slots[k].begin(),
                   slots[k].begin() + static_cast<std::ptrdiff_t>(recordBytes));
    return out;
}

void CardMemory::setRecords(bool oldList, std::size_t first, std::span<const std::uint8_t> bytes,
                            std::size_t recordBytes) {
    std::lock_guard lock(mutex_);
    Slots& slots = oldList ? old_ : current_;
    // An incomplete record at the end is ignored: 40 bytes at 16 a record fill two slots.
    for (std::size_t i = 0; (i + 1) * recordBytes <= bytes.size() && first + i < slots.size();
         ++i) {
        cards::CardImage& slot = slots[first + i];
        // Clearing the slot removes the tail of a longer record stored there before.
        slot.fill(0);
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(i * recordBytes), recordBytes,
                    slot.begin());
    }
}

std::optional<std::vector<std::uint8_t>> CardMemory::beginWrite() {
    std::lock_guard lock(mutex_);
    if (writing_) return std::nullopt;
    writing_ = true;
    // `header_` still belongs to the list copied here, since it changes only when a series ends;
    // the caller gets a matching pair.
    old_ = current_;
    return header_;
}

void CardMemory::headerWritten(std::span<const std::uint8_t> header) {
    std::lock_guard lock(mutex_);
    header_.assign(header.begin(), header.end());
    // The next write of any kind starts a new series and saves this list as the old one.
    writing_ = false;
}

void installCardMemory(VirtualDevice& device) {
    // The handlers of both lists share this one store and keep it alive for as long as they exist.
    auto cards = std::make_shared<CardMemory>();
    device.setCardMemory(cards);
    installList(device, cards, false);
    installList(device, cards, true);
}

}  // namespace zr::sim
