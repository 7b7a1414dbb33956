/*
 * Moves card lists between the program and a device over Modbus registers. Each transfer settles
 * the surname mode first, because that fixes the record size, and then works through the records
 * in blocks. A read takes the header before the records to learn how many to ask for; a write
 * sends it last, once the blocks have been accepted. The saving path wraps a write between
 * unlocking the device and putting its protection back.
 */
#include "core/cards/CardTransfer.h"

#include <algorithm>
#include <cstdio>

#include "core/app/Language.h"
#include "core/cards/CardListHeader.h"
#include "core/cards/SurnameMode.h"

namespace zr::cards {

using app::tr2;
using namespace std::chrono_literals;

namespace {

constexpr std::uint16_t kHeaderRegisters = kCardListHeaderBytes / 2;
constexpr auto kHeaderReadTimeout = 100ms;
constexpr auto kBlockTimeout = 400ms;
constexpr auto kSurnameWriteTimeout = 200ms;
constexpr auto kBlockPause = 5ms;

std::string counted(const char* format, std::size_t count) {
    char text[96];
    std::snprintf(text, sizeof text, format, static_cast<int>(count));
    return text;
}

// The header's count as the number of records to read.
std::size_t recordsToRead(std::uint16_t count) {
    // An erased count of 0xFFFF reads as no cards; other counts that are too large are held to the
    // maximum, so 12000 reads as 10000.
    if (count <= kMaxCards) return count;
    return count == kErasedCount ? 0 : kMaxCards;
}

std::optional<CardListHeader> readHeader(link::ModbusLink& link, app::Log& log, std::uint16_t reg) {
    const link::Exchange ex = link.readExact(reg, kHeaderRegisters, kHeaderReadTimeout);
    // Silence and a faulty answer are logged with different texts, but both give the caller
    // nullopt.
    if (!ex.answered()) {
        log.error(tr2("Ошибка при чтении карт", "Error while reading cards"));
        return std::nullopt;
    }
    if (!ex.ok()) {
        log.error(link::userText(ex.error));
        return std::nullopt;
    }
    return decodeCardListHeader(ex.data);
}

// Calls end() when the transfer function is left, by whichever return, so early exits need no call
// of their own. A read that stops at the header therefore gets end() without start().
struct ProgressEnd {
    TransferProgress& progress;
    ~ProgressEnd() { progress.end(); }
};

}  // namespace

ReadCardsResult readCardList(link::ModbusLink& link, platform::Clock& clock, app::Log& log,
                             TransferProgress& progress, const ReadCardsInput& in) {
    ReadCardsResult result;
    ProgressEnd end{progress};
    clock.sleepFor(20ms);
    bool surnames = in.surnameMode;
    if (in.surnamesSupported) surnames = syncSurnameMode(link, clock, surnames);
    result.surnameMode = surnames;
    log.info(surnames ? tr2("Чтение карт с фамилиями...", "Reading cards with names...")
                      : tr2("Чтение карт без фамилий...", "Reading cards without names..."));
    const CardListRegisters regs = in.oldList ? kOldList : kCurrentList;
    const RecordLayout layout = recordLayout(surnames);

    clock.sleepFor(kBlockPause);
    const auto header = readHeader(link, log, regs.header);
    if (!header) return result;
    result.headerRead = true;
    if (header->time != kNoWriteTime) result.writeTime = header->time;
    const std::size_t count = recordsToRead(header->count);
    if (count == 0) {
        // An empty list agrees with any checksum: there is nothing to compare.
        result.checksumMatched = true;
        log.info(counted(tr2("Cчитано карт - %d", "Cards read - %d"), 0));
        clock.sleepFor(50ms);
        return result;
    }

    progress.start(static_cast<int>(count));
    result.cards.reserve(count);
    for (std::size_t k = 0, left = count; left > 0 && !progress.cancelled();) {
        clock.sleepFor(kBlockPause);
        progress.step(static_cast<int>(k));
        const std::size_t n = std::min(layout.recordsPerBlock, left);
        // A register is two bytes: 3 records of 32 bytes would ask for 48 registers.
        const auto registers = static_cast<std::uint16_t>(n * layout.recordBytes / 2);
        const link::Exchange ex = link.readExact(static_cast<std::uint16_t>(regs.firstRecord + k),
                                                 registers, kBlockTimeout);
        if (!ex.answered()) {
            log.error(tr2("Ошибка при чтении карт", "Error while reading cards"));
            break;
        }
        // An answer that came but is not valid adds no cards, and the loop still moves on to the
        // next block.
        if (ex.ok()) {
            for (std::size_t i = 0; i < n && result.cards.size() < kMaxCards; ++i)
                result.cards.push_back(decodeCardImage(
                    std::span(ex.data).subspan(i * layout.recordBytes, layout.recordBytes),
                    surnames));
        }
        k += n;
        left -= n;
    }

    // The checksum is taken over images encoded again from the decoded cards in sorted order, not
    // over the raw answers. The call also sorts result.cards for the caller.
    const std::vector<CardImage> images = prepareCardImages(result.cards, surnames);
    const std::uint16_t computed = cardListChecksum(images, layout.recordBytes);
    // Cancelled and partial reads come through here too and are judged by this comparison alone.
    result.checksumMatched = computed == header->checksum;
    if (result.checksumMatched) {
        result.numberRead = result.cards.size();
        log.info(
            counted(tr2("Всего считано карт - %d", "Total cards read - %d"), result.numberRead));
    } else {
        char text[128];
        std::snprintf(text, sizeof text, "%s %s != %s",
                      tr2("Контрольные суммы не совпадают", "Checksums do not match"),
                      checksumText(header->checksum).c_str(), checksumText(computed).c_str());
        log.info(text);
    }
    clock.sleepFor(50ms);
    return result;
}

WriteCardsResult writeCardList(link::ModbusLink& link, platform::Clock& clock, app::Log& log,
                               TransferProgress& progress, const WriteCardsInput& in) {
    WriteCardsResult result;
    ProgressEnd end{progress};
    // Without device support the write is made without surnames, whatever mode was asked for; a
    // read in that case keeps the mode it was given.
    bool surnames = in.surnamesSupported && in.surnameMode;
    if (in.surnamesSupported) {
        clock.sleepFor(20ms);
        link.writeOne(kRegSurnameMode, surnames ? 1 : 0, kSurnameWriteTimeout);
        clock.sleepFor(20ms);
        // The mode returned here, not the one asked for, sets the record size and is reported
        // back.
        surnames = syncSurnameMode(link, clock, surnames);
    }
    result.surnameMode = surnames;
    log.info(surnames ? tr2("Запись карт с фамилиями...", "Writing cards with names...")
                      : tr2("Запись карт без фамилий...", "Writing cards without names..."));
    clock.sleepFor(20ms);

    const RecordLayout layout = recordLayout(surnames);
    const std::size_t count = in.images.size();
    progress.start(static_cast<int>(count));
    // With no images the loop does not run and this stays true, so a header with count 0 and
    // checksum 0xFFFF is still written.
    bool blocksWritten = true;
    std::vector<std::uint8_t> block;
    for (std::size_t k = 0, left = count; left > 0;) {
        clock.sleepFor(kBlockPause);
        progress.step(static_cast<int>(k));
        const std::size_t n = std::min(layout.recordsPerBlock, left);
        block.clear();
        // Images are 32 bytes long in memory; only the part that the layout sends is copied, so
        // records lie back to back in the block.
        for (std::size_t i = k; i < k + n; ++i)
            block.insert(block.end(), in.images[i].begin(),
                         in.images[i].begin() + static_cast<std::ptrdiff_t>(layout.recordBytes));
        // Cancelling is tested before the block is sent and counts as a failed write: no header
        // follows and written stays false.
        if (progress.cancelled() ||
            !link.writeRegisters(static_cast<std::uint16_t>(kCurrentList.firstRecord + k), block,
                                 kBlockTimeout)
                 .ok()) {
            blocksWritten = false;
            break;
        }
        k += n;
        left -= n;
    }

    bool headerWritten = false;
    if (blocksWritten) {
        clock.sleepFor(20ms);
        CardListHeader header;
        header.time = headerTimeOf(clock.wallNow());
        header.count = static_cast<std::uint16_t>(count);
        // Uses the same images, order and record size as the blocks, so that a later read can
        // arrive at the same value.
        header.checksum = cardListChecksum(in.images, layout.recordBytes);
        const link::Exchange ex =
            link.writeRegisters(kCurrentList.header, encodeCardListHeader(header), kBlockTimeout);
        headerWritten = ex.ok();
        if (!headerWritten) log.error(link::userText(ex.error));
    }
    // Records without their header are not a list the device can use: only a write whose
    // header was taken is reported as done.
    result.written = blocksWritten && headerWritten;
    if (result.written)
        log.info(counted(tr2("Записано карт - %d", "Cards written - %d"), count));
    else
        log.error(tr2("Ошибка при записи карт", "Error while writing cards"));
    return result;
}

SaveCardsResult saveCardList(link::ModbusLink& link, platform::Clock& clock, app::Log& log,
                             TransferProgress& progress, const WriteCardsInput& input,
                             const protection::PasswordContext& password) {
    SaveCardsResult result;
    clock.sleepFor(20ms);
    result.unlock = protection::unlock(link, clock, log, protection::UnlockKind::CardList, password);
    if (result.unlock.failed()) return result;
    result.write = writeCardList(link, clock, log, progress, input);
    // Runs whether or not the write succeeded. The second unlock uses the current password the
    // first one returned, in place of the one passed in.
    if (password.protectionSupported) {
        clock.sleepFor(20ms);
        protection::PasswordContext again = password;
        again.currentPassword = result.unlock.currentPassword;
        const protection::UnlockResult second =
            protection::unlock(link, clock, log, protection::UnlockKind::CardList, again);
        if (second.outcome != 0) protection::restoreProtection(link, clock);
    }
    return result;
}

}  // namespace zr::cards
