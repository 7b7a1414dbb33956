/*
 * Keeps one device session going over a port: opening the port, identifying the device, reading
 * its settings and polling it. linkRestart() and pollTick() both lead to identify(), which ends in
 * connectionSequence() or notIdentified(). While the link is up and idle, pollTick() runs poll()
 * instead, and enough silent polls clear linkUp so that the next tick identifies again. The shared
 * LinkState flags steer this cycle, and results reach the window through the events object. The
 * "said" members keep repeated restarts from repeating a message.
 */
#include "core/session/DeviceSession.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "core/app/Language.h"
#include "core/cards/SurnameMode.h"
#include "core/config/ConfigLists.h"
#include "core/protection/Protection.h"
#include "core/link/PortMessages.h"
#include "core/link/ReplyTimeouts.h"
#include "core/platform/NetworkAddress.h"
#include "core/platform/PortList.h"

namespace zr::session {

using app::tr2;
using namespace std::chrono_literals;

namespace {

// Start registers of the poll reads: four registers (8 bytes) at the first, two (4 bytes) at each
// of the others.
constexpr std::uint16_t kRegNewCard = 0x0000;
constexpr std::uint16_t kRegPulseCounter = 0x001E;
constexpr std::uint16_t kRegDeviceClock = 0x0020;

// The caller must have checked for at least 4 bytes. Bytes 10 27 00 00 give 0x2710 = 10000, and
// four FF bytes give -1. Each byte is widened to unsigned first so that the shift by 24 does not
// run into a sign bit.
std::int32_t le32(const link::Bytes& b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
                                     (static_cast<std::uint32_t>(b[2]) << 16) |
                                     (static_cast<std::uint32_t>(b[3]) << 24));
}

// The device keeps local time as seconds; shown without any further time-zone shift.
std::string clockText(std::int64_t seconds) {
    const std::tm tm = platform::civilTime(seconds);
    char text[32];
    std::strftime(text, sizeof text, "%d.%m.%Y  %H:%M:%S", &tm);
    return text;
}

// stat() follows symbolic links, so a link under /dev/serial/by-id counts only while its target
// exists.
bool pathExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0;
}

// checkPortName() yields a value when it objects to the name, so an empty result means the name
// can be used.
bool validNetworkPort(const std::string& name) {
    return platform::isNetworkPortName(name) && !platform::checkPortName(name);
}

}  // namespace

// The listener captures this, so the session must stay at the same place in memory for as long as
// the port can call it.
DeviceSession::DeviceSession(link::LinkState& state, platform::Clock& clock, SessionEvents& events)
    : state_(state), clock_(clock), events_(events) {
    adapter_.load();
    port_.setConnectionListener([this](platform::ConnectionChange change) {
        const std::string text = link::connectionChangeText(change, port_.name());
        if (change == platform::ConnectionChange::Lost) {
            events_.error(text);
        } else if (change == platform::ConnectionChange::Established) {
            events_.success(text);
            // A connection ends the silence about this server, so a later failure to open it is
            // reported again.
            connectFailureSaid_.clear();
            events_.networkPortOpened(port_.name());
        } else {
            events_.info(text);
        }
    });
}

std::chrono::milliseconds DeviceSession::readTimeout() const { return link::readTimeout(speedIndex_); }

platform::OpenError DeviceSession::openPort(const std::string& path) {
    const platform::OpenError e =
        port_.open(path, {platform::speedFromIndex(speedIndex_), platform::formatFromIndex(formatIndex_)});
    // The port is opened with the chosen line, but a fixed line wins: the indexes are then set to
    // what the port really has.
    if (port_.isOpen() && fixedLine()) showFixedLine();
    return e;
}

// True tells the caller to keep to the present line and vary addresses only. The operation text is
// put in front of the message.
bool DeviceSession::addressesOnly(const std::string& operation) {
    if (port_.lineControl().settable) return false;
    events_.info(operation + link::fixedLineText() +
                 tr2(", перебираются только адреса", ", only the addresses are tried"));
    showFixedLine();
    return true;
}

// Changes only the indexes and what is shown; the port is not touched. A baud rate that has no
// index leaves the former values standing.
void DeviceSession::showFixedLine() {
    const auto line = fixedLine();
    const auto speed = line ? platform::speedIndexOf(line->baud) : std::nullopt;
    if (!speed) return;
    speedIndex_ = *speed;
    formatIndex_ = static_cast<int>(line->format);
    events_.lineShown(speedIndex_, formatIndex_);
}

void DeviceSession::applyLineSettings(int speedIndex, int formatIndex) {
    // Wraps an index outside the range back into it. The remainder of a negative number is
    // negative in C++, hence the added count: -1 becomes the last index.
    const int speed = ((speedIndex % platform::kSpeedCount) + platform::kSpeedCount) % platform::kSpeedCount;
    const int format = ((formatIndex % platform::kFormatCount) + platform::kFormatCount) % platform::kFormatCount;
    const platform::LineSettings line{platform::speedFromIndex(speed), platform::formatFromIndex(format)};
    // A request for a line other than the fixed one changes neither the port nor the wanted
    // indexes. The same line passes through as usual.
    if (const auto fixed = fixedLine(); fixed && port_.isOpen() && *fixed != line) {
        events_.error(link::fixedLineText());
        showFixedLine();
        return;
    }
    speedIndex_ = speed;
    formatIndex_ = format;
    port_.apply(line);
}

void DeviceSession::linkRestart(const std::string& rememberedPort, const std::vector<std::string>& extraPorts,
                                const std::vector<std::string>& networkPorts) {
    events_.linkRestarting();
    state_.linkUp = false;

    std::vector<std::string> names = platform::listPorts();
    for (const auto& extra : extraPorts)
        if (!platform::isNetworkPortName(extra)) names.push_back(extra);
    // A path the user typed (a simulator's pty, /dev/serial/by-id/...) is offered while it exists.
    if (std::find(names.begin(), names.end(), rememberedPort) == names.end() && pathExists(rememberedPort))
        names.push_back(rememberedPort);
    // Sorted before the network names are appended, so that those stay behind the local ones in
    // their own order.
    platform::sortPortNames(names);
    // Network ports after the local ones: those used before, those given to the program,
    // and the remembered one.
    std::vector<std::string> network = networkPorts;
    for (const auto& extra : extraPorts)
        if (platform::isNetworkPortName(extra)) network.push_back(extra);
    // Added without a test, as the loop below drops it when it is a local path, empty or already
    // listed.
    network.push_back(rememberedPort);
    for (const auto& name : network)
        if (validNetworkPort(name) && std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    const int selected = platform::choosePort(names, rememberedPort, extraPorts);
    events_.portsListed(names, selected);

    // Closed even if the same port is chosen again. With nothing selected, or after a failed open,
    // no earlier connection is left for the identification below.
    port_.close();
    if (selected >= 0) {
        const std::string& path = names[static_cast<std::size_t>(selected)];
        const platform::OpenError e = openPort(path);
        if (e == platform::OpenError::None) {
            events_.success(link::portOpenedText(path));
            connectFailureSaid_.clear();
            if (port_.isNetwork()) events_.networkPortOpened(path);
        } else if (e == platform::OpenError::PermissionDenied && permissionWarned_ != path) {
            // Said once per port: the restart runs again at every device change.
            permissionWarned_ = path;
            events_.error(link::portOpenErrorText(e, path));
        } else if (platform::isNetworkPortName(path) && connectFailureSaid_ != path) {
            // A server that is not up yet is tried again by the port itself.
            connectFailureSaid_ = path;
            events_.error(link::portOpenErrorText(e, path));
        }
    }
    const bool open = port_.connected();
    // identify() is called even without a connection, with zero attempts, so that its handling of
    // the result still updates the state and the window. An open port implies a selected one, so
    // the index used for the hint below is valid.
    const auto id = identify(open ? link::kLinkRestartAttempts : 0);
    // Silence, not an unknown or unserved device that answered.
    if (open && id.status == link::IdentifyStatus::NotIdentified && id.typeCode == 0 &&
        id.caps == 0)
        hintNoAnswer(names[static_cast<std::size_t>(selected)]);
}

link::IdentifyResult DeviceSession::identify(int attempts) {
    const auto id = link::identifyAttempts(link_, clock_, events_, attempts);
    if (id.identified())
        connectionSequence(id);
    else
        notIdentified();
    return id;
}

void DeviceSession::hintNoAnswer(const std::string& port) {
    const int baud = platform::speedFromIndex(speedIndex_);
    const std::string format = frameFormatText(platform::formatFromIndex(formatIndex_));
    char where[64];
    std::snprintf(where, sizeof where, "%02X, %d %s, %s", link_.address(), baud,
                  tr2("бит/с", "bit/s"), format.c_str());
    // Said once for these settings: the link restarts at every device change.
    const std::string said = port + "|" + where;
    if (said == noAnswerSaid_) return;
    noAnswerSaid_ = said;
    events_.error(std::string(tr2("Прибор не отвечает по адресу ", "No device answers at ")) +
                  where +
                  tr2(": проверьте адрес и скорость или воспользуйтесь поиском ниже",
                      ": check the address and speed, or use the search below"));
}

// The order matters: the serial number decides whether this is the same device, the version is
// needed for the features, and the features decide whether protection is read and what the
// configuration read asks for.
void DeviceSession::connectionSequence(const link::IdentifyResult& id) {
    identity_.typeCode = id.typeCode;
    identity_.caps = id.caps;
    state_.deviceConnected = true;
    state_.deviceFound = true;
    state_.linkUp = true;

    ConnectedDevice device;
    device.reportedCaps = id.caps;

    // Cleared first so that a failed read does not leave the previous device's number. Zero counts
    // as unknown, so two devices without a readable number are not taken for the same one.
    identity_.serial = 0;
    if (const auto serial = link::readSerialNumber(link_, clock_, readTimeout())) {
        identity_.serial = *serial;
        events_.serialShown(link::serialText(*serial));
    }
    // Must come before lastSerial_ and lastTypeCode_ are overwritten below, or the comparison
    // would match whenever the serial number is not zero.
    device.sameDevice = identity_.serial != 0 && identity_.serial == lastSerial_ &&
                        identity_.typeCode == lastTypeCode_;
    if (lossSaid_ && device.sameDevice)
        events_.success(tr2("Прибор снова найден", "Device found again"));
    lossSaid_ = false;
    lastSerial_ = identity_.serial;
    lastTypeCode_ = identity_.typeCode;
    deviceShown_ = true;
    noAnswerSaid_.clear();
    if (const auto version = link::readVersionText(link_, clock_, readTimeout())) {
        identity_.versionText = *version;
        identity_.firmwareVersion = link::parseFirmwareVersion(*version);
        device.versionRead = true;
        events_.versionShown(*version);
    }
    versionRead_ = device.versionRead;
    features_ = link::features(identity_.typeCode, identity_.caps, identity_.firmwareVersion);
    // The reported capabilities give way to those derived from the version only if it was read;
    // device.reportedCaps keeps the original value.
    if (device.versionRead) {
        identity_.caps = features_.caps;
        device.title = link::typeTitle(identity_.typeCode, identity_.caps);
    }
    const bool fuel = link::familyOf(identity_.typeCode) == link::Family::FuelController;
    // The window checks the family button of the device it lays out; without a device
    // the same button's family applies.
    if (device.versionRead) offlineFuel_ = fuel;
    // Also decides whether the configuration read below includes the user string, so it has to be
    // set before that.
    state_.protectionSupported = device.versionRead && fuel && features_.protection;
    if (state_.protectionSupported) {
        clock_.sleepFor(50ms);
        device.protectionLevel = protection::readProtectionLevel(link_, clock_);
    }

    // Card records with or without surnames.
    clock_.sleepFor(50ms);
    device.surnameMode = cards::readSurnameMode(link_, clock_);

    clock_.sleepFor(50ms);
    device.config = config::readConfiguration(
        link_, events_, {identity_.typeCode, speedIndex_, true, state_.protectionSupported && features_.userString});
    takePollOptionsFrom(device.config);

    device.identity = identity_;
    device.features = features_;
    state_.readCardsRequest = readCardsOnConnect_;
    missBudget_ = 5;
    newCards_.forgetLastSeen();
    tags_.reset();
    events_.deviceConnected(device);
    state_.linkIdle = true;
}

// A value the configuration did not yield leaves the earlier option in force. The time zone is a
// list position: an entry three places after GMT gives 3, and pollFuelStatus() then adds 10800
// seconds.
void DeviceSession::takePollOptionsFrom(const config::ReadConfigResult& read) {
    if (!read.ok()) return;
    if (read.pulseFactor) pollOptions_.conversionFactor = *read.pulseFactor;
    if (read.fuelPage) {
        if (read.fuelPage->cbTimeZone) pollOptions_.timeZoneHours = *read.fuelPage->cbTimeZone - config::kTimeZoneEntryOfGmt;
        pollOptions_.oldVrfcChecked = read.fuelPage->cards.cbOldVRFC;
    }
    if (read.readerPage) pollOptions_.legacyChecked = read.readerPage->cards.cbLegacy;
}

void DeviceSession::notIdentified() {
    // A device that was connected is gone; after the user chose another port its
    // panels and settings are just as stale.
    if (state_.deviceConnected || deviceShown_) {
        // Only a device that was still connected is reported as lost, and only then does
        // connectionSequence() announce its return. With deviceShown_ alone, the stale panels are
        // cleared without a message.
        if (state_.deviceConnected) {
            events_.error(tr2("Прибор не отвечает", "Device not responding"));
            lossSaid_ = true;
        }
        // Clearing both flags keeps this block from running again at each later tick that finds
        // nothing.
        deviceShown_ = false;
        state_.deviceConnected = false;
        adapter_.closeDevice();
        state_.clearRequests();
        state_.deviceFound = false;
        state_.protectionSupported = false;
        identity_.firmwareVersion = 0;
        versionRead_ = false;
        newCards_.clear();
        events_.deviceLost();
        events_.newCardsChanged({}, std::nullopt);
    }
    // Runs on every failed identification, so the window has a family to lay out without a device.
    identity_.typeCode = offlineFuel_ ? link::kTypeDoze : link::kTypeVaza;
    events_.offlineFamily(identity_.typeCode);
}

// With the link down, one attempt is made per tick, so a returning device is picked up without a
// restart.
void DeviceSession::pollTick() {
    if (!state_.linkUp)
        identify(1);
    else if (state_.linkIdle)
        poll();
}

void DeviceSession::poll() {
    const link::Exchange ex = link_.readRegisters(kRegNewCard, 4, readTimeout());
    std::optional<cards::TInputRow> card;
    if (!ex.answered()) {
        // Only silence counts: a garbled answer shows the device is still there.
        if (--missBudget_ <= 0) {
            missBudget_ = 5;
            state_.linkUp = false;
        }
    } else if (ex.ok() && ex.data.size() >= 8) {
        const bool legacy = cards::legacyDottedInUse(identity_.typeCode, identity_.firmwareVersion,
                                                     pollOptions_.legacyChecked, pollOptions_.oldVrfcChecked);
        card = cards::decodeNewCardBlock(ex.data, legacy);
        // Only a valid answer of full length refills the budget; a card reader is then allowed 10
        // silent polls instead of 5.
        missBudget_ = link::familyOf(identity_.typeCode) == link::Family::CardReader ? 10 : 5;
    }
    // Comes before the card test because the clock and counter are due even when no card was read.
    // The linkUp test skips these reads when the poll above has just given up on the device.
    if (link::familyOf(identity_.typeCode) == link::Family::FuelController && state_.linkUp) pollFuelStatus();
    if (!card) return;
    if (link::familyOf(identity_.typeCode) == link::Family::TagReader) {
        events_.tagRead(*card);
        tags_.tag(card->number, link_, events_);
    } else {
        offerNewCard(*card);
    }
}

// The two reads are independent: if one fails, its fields stay empty and the other is still
// reported.
void DeviceSession::pollFuelStatus() {
    FuelStatus status;
    clock_.sleepFor(3ms);
    const auto clockRead = link_.readRegisters(kRegDeviceClock, 2, readTimeout());
    if (clockRead.ok() && clockRead.data.size() >= 4)
        status.clockText = clockText(std::int64_t{le32(clockRead.data)} + pollOptions_.timeZoneHours * 3600LL);
    clock_.sleepFor(3ms);
    const auto counterRead = link_.readRegisters(kRegPulseCounter, 2, readTimeout());
    if (counterRead.ok() && counterRead.data.size() >= 4) {
        status.counter = le32(counterRead.data);
        char litres[64];
        // A counter of 12345 with a conversion factor of 100 gives "123.450".
        std::snprintf(litres, sizeof litres, "%.3f",
                      static_cast<double>(*status.counter) / static_cast<double>(pollOptions_.conversionFactor));
        status.litresText = litres;
    }
    if (status.clockText || status.counter) events_.fuelStatus(status);
}

void DeviceSession::offerNewCard(const cards::TInputRow& card) {
    const auto offer = newCards_.offer(card);
    switch (offer.outcome) {
        case cards::NewCardList::Outcome::Nothing: return;
        case cards::NewCardList::Outcome::AlreadyListed:
            events_.error(tr2("Карта уже есть в списке новых карт", "The card is already in the new card list"));
            // The list has not changed, but the event carries the index of the existing row so
            // that the window can point to it.
            events_.newCardsChanged(newCards_.rows(), offer.index);
            return;
        case cards::NewCardList::Outcome::Added:
            events_.newCardsChanged(newCards_.rows(), offer.index);
            events_.info(tr2("Новая карта считана", "New card read"));
            return;
    }
}

void DeviceSession::deleteNewCards(const std::vector<std::size_t>& indexes) {
    newCards_.removeRows(indexes);
    // Row positions may have shifted after the removal, so no row is named.
    events_.newCardsChanged(newCards_.rows(), std::nullopt);
}

}  // namespace zr::session
