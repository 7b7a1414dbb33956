#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/app/Log.h"
#include "core/cards/CardListHeader.h"
#include "core/cards/CardTransfer.h"
#include "core/fleet/DeviceContents.h"
#include "core/link/Features.h"
#include "core/link/Identification.h"
#include "core/link/ModbusLink.h"
#include "core/platform/Clock.h"

namespace zr::fleet {

// A device identified as the connection identifies it: type and capabilities, then the
// serial number and the version text, and what the type and firmware offer.
struct IdentifiedDevice {
    link::DeviceIdentity identity;
    link::DeviceFeatures features;  // none without a version
    bool serialRead = false;
    bool versionRead = false;
};

// Identifies the device at the link's address with up to `attempts` tries of the type
// register, then reads its serial number and version. nullopt when no served device
// answered (identification logs what it found).
std::optional<IdentifiedDevice> identifyDevice(link::ModbusLink& link, platform::Clock& clock,
                                               app::Log& log, int speedIndex,
                                               int attempts = link::kLinkRestartAttempts);

// The parts of what a device holds, as backups, reports and JSON name them.
enum class Part { Config, Identifier, Protection, Cards, EventLog, Password };
const char* partName(Part part);  // "config", "identifier", "protection", "cards", ...
std::string partText(Part part);  // in the language of the run

struct ReadContentsInput {
    int speedIndex = 1;
    bool cards = true;  // the card list too (a long read)
};

struct ReadContentsResult {
    DeviceContents contents;
    std::vector<Part> notRead;  // parts the device has that could not be read
    bool ok() const { return notRead.empty(); }
};

// Reads what the device holds: the configuration block, the identifier string and the
// protection level where the device has them, and the card list in the device's own
// surname mode. A part that fails is logged, left empty and named in `notRead`.
ReadContentsResult readContents(link::ModbusLink& link, platform::Clock& clock, app::Log& log,
                                cards::TransferProgress& progress, const IdentifiedDevice& device,
                                const ReadContentsInput& input);

// The header of the device's current card list; nullopt without a valid answer.
std::optional<cards::CardListHeader> readCardListHeader(link::ModbusLink& link, int speedIndex);

// The header a device holds after the list was written in this surname mode: the count
// and the checksum (the time is not compared).
cards::CardListHeader headerOfList(const cards::CardList& list, bool surnameMode);
// Whether a header read from a device stands for the same list as `meant`: the same
// count and checksum, an erased list counting as an empty one.
bool sameList(const cards::CardListHeader& device, const cards::CardListHeader& meant);

}  // namespace zr::fleet
