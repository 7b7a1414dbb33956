/*
 * Identifies a device on the link and reads what it holds, then offers a cheaper check of its card
 * list by header alone. identifyDevice must come first, because the features it derives from type,
 * capabilities and firmware version decide which parts readContents asks for. A failed part does
 * not stop the reading: the rest is still read and the failure is noted in the result. For the
 * header check, headerOfList computes what a list should give, readCardListHeader fetches what the
 * device has, and sameList compares the two.
 */
#include "core/fleet/DeviceReading.h"

#include "core/app/Language.h"
#include "core/cards/SurnameMode.h"
#include "core/config/ConfigReader.h"
#include "core/config/UserString.h"
#include "core/link/ReplyTimeouts.h"
#include "core/protection/Protection.h"

namespace zr::fleet {

using app::tr2;

std::optional<IdentifiedDevice> identifyDevice(link::ModbusLink& link, platform::Clock& clock,
                                               app::Log& log, int speedIndex, int attempts) {
    const auto id = link::identifyAttempts(link, clock, log, attempts);
    if (!id.identified()) return std::nullopt;
    IdentifiedDevice device;
    device.identity.typeCode = id.typeCode;
    device.identity.caps = id.caps;
    const auto timeout = link::readTimeout(speedIndex);
    const auto serial = link::readSerialNumber(link, clock, timeout);
    // A failed read leaves the serial number at 0, so `serialRead` is what tells it from a device
    // that reports 0.
    device.serialRead = serial.has_value();
    device.identity.serial = serial.value_or(0);
    // Features depend on the firmware version. Without a version text they keep their defaults,
    // and the device is still returned as identified.
    if (const auto version = link::readVersionText(link, clock, timeout)) {
        device.versionRead = true;
        device.identity.versionText = *version;
        device.identity.firmwareVersion = link::parseFirmwareVersion(*version);
        device.features = link::features(id.typeCode, id.caps, device.identity.firmwareVersion);
    }
    return device;
}

// Fixed names that do not follow the language of the run, unlike those of partText.
const char* partName(Part part) {
    switch (part) {
        case Part::Config:
            return "config";
        case Part::Identifier:
            return "identifier";
        case Part::Protection:
            return "protection";
        case Part::Cards:
            return "cards";
        case Part::EventLog:
            return "event_log";
        case Part::Password:
            return "password";
    }
    return "";
}

std::string partText(Part part) {
    switch (part) {
        case Part::Config:
            return tr2("конфигурация", "configuration");
        case Part::Identifier:
            return tr2("идентификатор", "identifier");
        case Part::Protection:
            return tr2("уровень защиты", "protection level");
        case Part::Cards:
            return tr2("список карт", "card list");
        case Part::EventLog:
            return tr2("журнал событий", "event log");
        case Part::Password:
            return tr2("пароль", "password");
    }
    return {};
}

// The configuration is asked of every device, the identifier and protection level only where the
// features offer them. A part that is not offered stays empty without being named in `notRead`, so
// ok() can be true for a device that lacks it.
ReadContentsResult readContents(link::ModbusLink& link, platform::Clock& clock, app::Log& log,
                                cards::TransferProgress& progress, const IdentifiedDevice& device,
                                const ReadContentsInput& in) {
    ReadContentsResult r;
    DeviceContents& c = r.contents;
    c.identity = device.identity;
    const std::uint8_t type = device.identity.typeCode;

    const auto config = config::readConfiguration(link, log, {type, in.speedIndex, false, false});
    if (config.ok())
        c.config = config.image;
    else
        r.notRead.push_back(Part::Config);

    if (device.features.userString) {
        c.identifier = config::readUserString(link, log, config::UserStringReader::Configuration);
        if (!c.identifier) r.notRead.push_back(Part::Identifier);
    }
    if (device.features.protection) {
        c.protectionLevel = protection::readProtectionLevel(link, clock);
        if (!c.protectionLevel) r.notRead.push_back(Part::Protection);
    }
    // When the caller leaves the cards out, they are not counted as unread.
    if (in.cards) {
        cards::ReadCardsInput read;
        read.surnamesSupported = device.versionRead && device.features.surnames;
        const cards::ReadCardsResult cards = cards::readCardList(link, clock, log, progress, read);
        // A list counts only with its header read and its checksum matched. Otherwise none of it
        // is kept, so a partial list cannot later pass for cards that were removed.
        if (cards.headerRead && cards.checksumMatched) {
            c.cards = cards.cards;
            // The mode is kept only where surnames are supported; elsewhere it stays empty and is
            // not compared.
            if (read.surnamesSupported) c.surnameMode = cards.surnameMode;
        } else {
            r.notRead.push_back(Part::Cards);
        }
    }
    for (const Part part : r.notRead)
        log.error(tr2("Не считано: ", "Not read: ") + partText(part));
    return r;
}

std::optional<cards::CardListHeader> readCardListHeader(link::ModbusLink& link, int speedIndex) {
    // The size is halved because a Modbus register holds two bytes.
    const link::Exchange ex =
        link.readRegisters(cards::kCurrentList.header, cards::kCardListHeaderBytes / 2,
                           link::readTimeout(speedIndex));
    if (!ex.ok()) return std::nullopt;
    return cards::decodeCardListHeader(ex.data);
}

// Prepares the images from a copy, so the caller's list stays as it was. The surname mode must be
// the one used for writing, since it sets the record size the checksum runs over.
cards::CardListHeader headerOfList(const cards::CardList& list, bool surnameMode) {
    cards::CardList sorted = list;
    const auto images = cards::prepareCardImages(sorted, surnameMode);
    cards::CardListHeader header;
    header.count = static_cast<std::uint16_t>(images.size());
    header.checksum =
        cards::cardListChecksum(images, cards::recordLayout(surnameMode).recordBytes);
    return header;
}

bool sameList(const cards::CardListHeader& device, const cards::CardListHeader& meant) {
    // An erased count is read as 0 on both sides. Two empty lists are then equal whatever their
    // checksums hold, while lists of 5 cards each must also agree in checksum.
    const auto count = [](std::uint16_t c) { return c == cards::kErasedCount ? 0 : c; };
    if (count(device.count) != count(meant.count)) return false;
    return count(meant.count) == 0 || device.checksum == meant.checksum;
}

}  // namespace zr::fleet
