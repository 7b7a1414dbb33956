#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "core/cards/NewCards.h"
#include "core/config/ConfigReader.h"
#include "core/firmware/Flashing.h"
#include "core/link/DeviceType.h"
#include "core/link/Features.h"
#include "core/link/Identification.h"
#include "core/link/LoaderFrame.h"
#include "core/link/LinkState.h"
#include "core/link/ModbusLink.h"
#include "core/platform/AdapterLibrary.h"
#include "core/platform/Clock.h"
#include "core/platform/Port.h"
#include "core/link/ReplyTimeouts.h"
#include "core/session/LineScan.h"
#include "core/session/SessionEvents.h"
#include "core/session/TagProduction.h"

namespace zr::session {

// What the window's controls say that the session needs between exchanges.
struct PollOptions {
    bool legacyChecked = false;   // cbLegacy "Старый"
    bool oldVrfcChecked = false;  // cbOldVRFC
    float conversionFactor = 1.0f;
    int timeZoneHours = 0;
};

// The address and speed search's waits. A first pass probes each address once for the
// time its bytes take on the wire plus `margin`; only when it finds nothing does a second
// pass give every address the device's own timing: `triesPerAddress` tries of
// `probeTimeout`, each failed one followed by 50 ms.
struct SearchTiming {
    std::chrono::milliseconds probeTimeout{100};
    int triesPerAddress = 2;
    bool fastPass = true;
    std::chrono::milliseconds margin = link::kTurnaroundMargin;
};

// The device side of a run: the open port, the device address and line settings, the
// identity of the device, the miss budget and the new-card list. Every method runs on
// the device thread (TThread_Card) and reports through SessionEvents.
class DeviceSession {
public:
    DeviceSession(link::LinkState& state, platform::Clock& clock, SessionEvents& events);

    // ---- Port row ----
    // The link restart (Timer1): list the ports, open the remembered one (or the first),
    // identify with up to 5 attempts. `extraPorts` are paths the program should offer
    // besides the system's ports (a simulator's pty); a remembered path that exists is
    // offered too. Network ports (those used before, then a remembered one) are listed
    // after the local ones, in the order given.
    void linkRestart(const std::string& rememberedPort, const std::vector<std::string>& extraPorts = {},
                     const std::vector<std::string>& networkPorts = {});
    // The speed and format boxes: new line settings on the open port, nothing reopened.
    // A raw network port whose address says what its server is set to keeps that line
    // (said once, and shown again).
    void applyLineSettings(int speedIndex, int formatIndex);
    void setAddress(std::uint8_t address) { link_.setAddress(address); }
    std::uint8_t address() const { return link_.address(); }
    int speedIndex() const { return speedIndex_; }
    int formatIndex() const { return formatIndex_; }
    // Opens a port by path or network address with the current line settings (the
    // command line's way in).
    platform::OpenError openPort(const std::string& path);
    // Ends every wait on the port now (the program is closing); any thread may call it.
    void cancelWaits() { port_.cancel(); }

    // ---- Identification and polling ----
    link::IdentifyResult identify(int attempts);
    // Timer2: one identification attempt while no device is linked, else one poll.
    void pollTick();
    void setOfflineFuelFamily(bool fuel) { offlineFuel_ = fuel; }
    void setReadCardsOnConnect(bool on) { readCardsOnConnect_ = on; }
    void setPollOptions(const PollOptions& options) { pollOptions_ = options; }
    // After a card-list write the device may be slow to answer for a while.
    void setMissBudget(int budget) { missBudget_ = budget; }
    int missBudget() const { return missBudget_; }

    // ---- New cards ----
    void deleteNewCards(const std::vector<std::size_t>& indexes);
    const cards::NewCardList& newCards() const { return newCards_; }

    // ---- The magnetic-tag reader's tag ----
    void setTagWriting(const TagWriteSettings& settings) { tags_.setSettings(settings); }
    // The write button: the serial part goes into the tag on the reader now.
    void writeTag() { tags_.writeNow(link_, events_); }
    const TagProduction& tags() const { return tags_; }

    // ---- The address and speed search (a worker operation) ----
    // Mode 0: F0..F8, 1: D0..D7 then F9, 2: every address. Returns whether a device answered.
    bool search(int mode, const SearchTiming& timing = {});
    // The search a front end asked for with a ticket of takeSearchTicket(). It ends at its
    // next exchange, with the address and line settings it started from, once the user
    // stopped it or asked for a newer search (any thread may do either).
    bool runSearch(int mode, std::uint32_t ticket, const SearchTiming& timing = {});
    std::uint32_t takeSearchTicket() { return ++searchTicket_; }
    void stopSearch() { ++searchTicket_; }

    // ---- The line scan (a device-thread operation) ----
    // Every device on the line (LineScan), told to `observer` as found and logged. The
    // link is held while it runs (no polls go out) and the address and line settings it
    // started from are back when it ends. It ends at its next exchange once the user
    // stopped it or asked for a newer scan (any thread may do either).
    ScanResult scanLine(const ScanPlan& plan, ScanObserver& observer, std::uint32_t ticket);
    ScanResult scanLine(const ScanPlan& plan, ScanObserver& observer) {
        return scanLine(plan, observer, takeScanTicket());
    }
    std::uint32_t takeScanTicket() { return ++scanTicket_; }
    void stopScan() { ++scanTicket_; }

    // ---- Firmware ----
    // Flashing (a worker operation): the image through the loader, then, as flashing
    // asks, the version read back shown and the device identified anew.
    firmware::FlashResult flash(const firmware::SelectedImage* image);
    // The search for a device stuck in its loader listens at 115200 bit/s, 8-N-1: puts the
    // port there. A raw network port cannot be put there: unless its address says it is
    // there already, this says so and returns false.
    bool prepareLoaderSearch();
    // One probe of the search for a device stuck in its loader (Timer3). On an answer the
    // device's address and type code (unless it says 0) are taken, the search holds the
    // link, the device counts as connected and flashing is requested.
    std::optional<link::SearchAnswer> loaderSearchProbe();

    const link::DeviceIdentity& identity() const { return identity_; }
    const link::DeviceFeatures& features() const { return features_; }
    // The connected device's version text was read: its firmware version, and what
    // follows from it (the event log's record size), is known.
    bool versionRead() const { return versionRead_; }
    link::ModbusLink& link() { return link_; }
    platform::Port& port() { return port_; }
    platform::Clock& clock() { return clock_; }
    link::LinkState& state() { return state_; }
    // Where the session's reports go: long operations log and show progress there.
    SessionEvents& events() { return events_; }
    std::chrono::milliseconds readTimeout() const;

private:
    void connectionSequence(const link::IdentifyResult& id);
    void notIdentified();
    void hintNoAnswer(const std::string& port);
    bool searchGoesOn(std::uint32_t ticket) const {
        return searchTicket_ == ticket && !state_.shuttingDown;
    }
    // What the poll needs from the settings the device was read with.
    void takePollOptionsFrom(const config::ReadConfigResult& read);
    void poll();
    void pollFuelStatus();
    void offerNewCard(const cards::TInputRow& card);
    bool probeAddress(std::uint8_t address, std::uint32_t ticket, const SearchTiming& timing);
    // One pass of the search over every speed and format (only the line there is when it
    // is fixed at a network server); the device's own timing or the fast probe.
    bool searchPass(int mode, std::uint32_t ticket, const SearchTiming& timing, bool fast,
                    bool lineFixed);
    // A raw network port's line is what its address says, when it says it.
    std::optional<platform::LineSettings> fixedLine() const { return port_.lineControl().fixedSettings; }
    void showFixedLine();
    // A search or a scan on a raw network port tries only the addresses: says so after
    // `operation` ("Search: ") and shows the line there is. False where the line is settable.
    bool addressesOnly(const std::string& operation);

    link::LinkState& state_;
    platform::Clock& clock_;
    SessionEvents& events_;
    platform::Port port_;
    link::ModbusLink link_{port_};
    platform::AdapterLibrary adapter_;
    int speedIndex_ = 1;
    int formatIndex_ = 0;

    link::DeviceIdentity identity_;
    link::DeviceFeatures features_;
    bool versionRead_ = false;
    int missBudget_ = 5;
    cards::NewCardList newCards_;
    TagProduction tags_;
    PollOptions pollOptions_;
    bool offlineFuel_ = false;
    bool readCardsOnConnect_ = false;
    std::string permissionWarned_;
    // The network port whose failure to connect was said (said once: the link restarts
    // at every device change, and the port keeps trying by itself).
    std::string connectFailureSaid_;
    std::atomic<std::uint32_t> searchTicket_{0};
    std::atomic<std::uint32_t> scanTicket_{0};

    // The window shows this device's serial, version and settings until they are cleared.
    bool deviceShown_ = false;
    // The device last identified, to tell the same device coming back from another one.
    std::uint8_t lastTypeCode_ = 0;
    std::uint32_t lastSerial_ = 0;
    // "Device not responding" was said: the same device coming back is said too.
    bool lossSaid_ = false;
    // The port, address and line settings at which "no device answers" was said last.
    std::string noAnswerSaid_;
};

}  // namespace zr::session
