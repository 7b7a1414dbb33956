/*
 * Replays the write commands of a parsed script into a DeviceContents without a device. One pass
 * sorts the commands by register and data size; the block's size then gives the family, and the
 * card records are cut up last, because their size depends on a mode that may stand anywhere in
 * the script or have to be worked out.
 */
#include "core/fleet/ScriptContents.h"

#include <map>

#include "core/app/Language.h"
#include "core/cards/CardListHeader.h"
#include "core/cards/CardRecord.h"
#include "core/cards/CardTransfer.h"
#include "core/cards/SurnameMode.h"
#include "core/config/ConfigRegisters.h"
#include "core/config/UserString.h"
#include "core/protection/ProtectionData.h"

namespace zr::fleet {

using app::tr2;

// Commands that match no branch are passed over in silence. For a repeated command the later one
// wins, as it would in a device.
std::optional<DeviceContents> contentsOfScript(const scripts::ParsedScript& script,
                                               std::string& error) {
    std::optional<std::vector<std::uint8_t>> block;
    std::optional<bool> surnames;
    std::optional<cards::CardListHeader> header;
    std::map<std::uint16_t, std::vector<std::uint8_t>> records;  // by first record index
    DeviceContents c;
    for (const scripts::ScriptCommand& cmd : script.commands) {
        if (cmd.kind != scripts::ScriptCommandKind::Write) continue;
        const auto& data = cmd.data;
        // Either block size is accepted here, and the layout is chosen from it after the loop. A
        // second whole-block line drops the single-register changes made before it.
        if (cmd.reg == config::kRegConfig &&
            (data.size() == config::kFuelBlockBytes || data.size() == config::kReaderBlockBytes)) {
            // From here on single-register lines have something to go over; those that came
            // earlier are not applied.
            block = data;
        } else if (block && cmd.reg > config::kRegConfig &&
                   cmd.reg - config::kRegConfig + data.size() / 2 <= block->size() / 2) {
            // Registers are two bytes wide: a 2-byte line at offset 3 needs 3 + 1 registers within
            // the block and lands at byte 6.
            std::copy(data.begin(), data.end(),
                      block->begin() + 2 * (cmd.reg - config::kRegConfig));
        } else if (cmd.reg == config::kRegUserString && data.size() == config::kUserStringBytes) {
            c.identifier = config::decodeUserString(data);
        } else if (cmd.reg == protection::kRegSetProtection && data.size() == 10) {
            c.protectionLevel = data[0];
        } else if (cmd.reg == cards::kRegSurnameMode && data.size() == 2) {
            // The low byte of the register holds the mode; any value but 1 means without names.
            surnames = data[1] == 1;
        } else if (cmd.reg == cards::kCurrentList.header && data.size() == cards::kCardListHeaderBytes) {
            header = cards::decodeCardListHeader(data);
        } else if (cmd.reg >= cards::kCurrentList.firstRecord &&
                   cmd.reg < cards::kCurrentList.firstRecord + cards::kMaxCards) {
            // Keyed by record index, so the map gives the records in register order even if the
            // script does not.
            records[static_cast<std::uint16_t>(cmd.reg - cards::kCurrentList.firstRecord)] = data;
        }
    }
    if (!block) {
        error = tr2("В скрипте нет строки всей конфигурации (регистр 32)",
                    "The script has no line of the whole configuration (register 32)");
        return std::nullopt;
    }
    const auto layout = block->size() == config::kFuelBlockBytes ? config::BlockLayout::Fuel
                                                                 : config::BlockLayout::Reader;
    c.config = config::decodeConfig(layout, *block);
    // The identifier and the protection level belong to fuel controllers, so either one beside a
    // reader's block means a mixed script.
    if (layout == config::BlockLayout::Reader && (c.identifier || c.protectionLevel)) {
        error = tr2("Скрипт считывателя с командами контроллера заправки",
                    "A card reader's script with fuelling controller commands");
        return std::nullopt;
    }

    // The record size: the mode the script sets, else what its card bytes and header
    // count imply.
    std::size_t cardBytes = 0;
    for (const auto& [first, data] : records) cardBytes += data.size();
    // With a count of 10, exactly 10 * kCardImageBytes bytes of records mean names are stored, and
    // any other total means they are not. A zero or erased count tells nothing, so the mode stays
    // unset and the records are read as nameless.
    if (!surnames && header && header->count != 0 && header->count != cards::kErasedCount)
        surnames = cardBytes == std::size_t{header->count} * cards::kCardImageBytes;
    const cards::RecordLayout recordLayout = cards::recordLayout(surnames.value_or(false));
    cards::CardList list;
    for (const auto& [first, data] : records) {
        // Bytes at the end of a command that do not fill a record are dropped.
        for (std::size_t at = 0; at + recordLayout.recordBytes <= data.size();
             at += recordLayout.recordBytes) {
            if (list.size() >= cards::kMaxCards) break;
            list.push_back(cards::decodeCardImage(
                std::span(data).subspan(at, recordLayout.recordBytes), surnames.value_or(false)));
        }
    }
    cards::sortByNumber(list);
    c.cards = std::move(list);
    c.surnameMode = surnames;
    return c;
}

}  // namespace zr::fleet
