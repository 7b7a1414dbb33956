#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/app/Log.h"
#include "core/cards/NewCards.h"
#include "core/config/ConfigReader.h"
#include "core/link/DeviceType.h"
#include "core/link/Features.h"

namespace zr::session {

// What the connection sequence learned, for the window to lay itself out.
struct ConnectedDevice {
    link::DeviceIdentity identity;   // caps after the Wiegand rule
    std::uint8_t reportedCaps = 0;   // the capability byte as the device sent it
    bool versionRead = false;        // the title and the family options follow the version
    link::DeviceFeatures features;
    std::string title;               // type title with the capability suffixes
    std::optional<bool> surnameMode; // register 002C, when it answered
    std::optional<std::uint16_t> protectionLevel;  // fuel controllers with protection
    config::ReadConfigResult config;  // the settings page as read at connection
    // The device identified last (same type and serial number): after it was lost and
    // came back, the user's unsaved edits of the page stay.
    bool sameDevice = false;
};

// The fuel controller's clock and pulse counter as the poll read them.
struct FuelStatus {
    std::optional<std::string> clockText;  // "dd.mm.yyyy  hh:mm:ss"
    std::optional<std::int32_t> counter;
    std::optional<std::string> litresText; // counter / conversion factor, "%.3f"
};

// How the device session reports to its front end. Calls come from the device thread,
// in the order things happen; a window hands them on to its own thread. Log lines come
// through the app::Log part (colour 0 info, 1 error, 2 success).
class SessionEvents : public app::Log {
public:
    // The link restart begins: forget the chosen firmware image, stop the search and the
    // I/O test states.
    virtual void linkRestarting() {}
    virtual void portsListed(const std::vector<std::string>& /*names*/, int /*selected*/) {}
    // A network port's connection came up (at the link restart): one to remember.
    virtual void networkPortOpened(const std::string& /*name*/) {}
    // The line the port row shows, when the port decides it (a raw network port whose
    // address says what its server is set to).
    virtual void lineShown(int /*speedIndex*/, int /*formatIndex*/) {}
    virtual void serialShown(const std::string& /*text*/) {}
    virtual void versionShown(const std::string& /*text*/) {}
    virtual void deviceConnected(const ConnectedDevice& /*device*/) {}
    // The device was connected and is gone: clear what belonged to it.
    virtual void deviceLost() {}
    // No device answered: the offline family chosen by the radio buttons applies.
    virtual void offlineFamily(std::uint8_t /*typeCode*/) {}
    virtual void newCardsChanged(const std::vector<cards::TInputRow>& /*rows*/,
                                 std::optional<std::size_t> /*selected*/) {}
    virtual void fuelStatus(const FuelStatus& /*status*/) {}
    // A tag reader's tag (handled by the tag-writing window part).
    virtual void tagRead(const cards::TInputRow& /*tag*/) {}
    // The tag display (pId_M) and whether a tag was just written (shIdOk green).
    virtual void tagShown(const std::string& /*display*/, bool /*written*/) {}
    // The serial part to write next (teId_Wr), as the tag writing set it.
    virtual void tagSerialPart(std::uint16_t /*next*/) {}
    // A tag now carries this serial number: its production reports are due.
    virtual void tagWritten(std::uint32_t /*serial*/) {}

    virtual void progressStart(int /*maximum*/) {}
    virtual void progressStep(int /*position*/) {}
    virtual void progressEnd() {}

    // The search shows each speed, format and address it tries in the port row.
    virtual void searchStarted() {}
    virtual void searchLine(int /*speedIndex*/, int /*formatIndex*/) {}
    virtual void searchAddress(std::uint8_t /*address*/) {}
    // The search ended (found, stopped or restored): restart the link after the usual 500 ms.
    virtual void searchFinished(bool /*found*/) {}
};

}  // namespace zr::session
