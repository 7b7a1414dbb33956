#pragma once

#include <cstdint>

namespace zr::link {

// How the Wiegand choice of a reader is offered, by type and firmware version.
enum class WiegandRule {
    None,           // nothing changes before the capability rule
    Forced,         // the program sets capability bit 2 and hides the i-Class check box
    IClassOffered,  // the i-Class check box shows; the Wiegand group hides before the capability rule
    IClassHidden,   // the i-Class check box hides
};

// What a device of a type, capability byte and firmware version offers.
struct DeviceFeatures {
    WiegandRule wiegand = WiegandRule::None;
    bool wiegandGroupHiddenFirst = false;  // hide the Wiegand group before the capability rule
    bool protection = false;               // the Protection page works
    bool userString = false;               // the identifier string field
    bool outputMode12 = false;
    bool outputMode13 = false;
    bool doubleRead = false;
    bool outputInversion = false;          // the two "invert output" check boxes
    bool surnames = false;                 // card records with surnames
    std::uint8_t caps = 0;                 // the capability byte after the Wiegand rule

    bool operator==(const DeviceFeatures&) const = default;
};

// One pure function of (type code, capability byte, firmwareVersion = major x 100 + minor).
DeviceFeatures features(std::uint8_t typeCode, std::uint8_t caps, int firmwareVersion);

}  // namespace zr::link
