/*
 * Derives what a device offers from its type code, capability byte and firmware version, by fixed
 * version limits for each type. It keeps no state, so equal inputs give equal results, and an
 * unlisted type keeps the defaults and its own capability byte.
 */
#include "core/link/Features.h"

#include "core/link/DeviceType.h"

namespace zr::link {

DeviceFeatures features(std::uint8_t type, std::uint8_t caps, int v) {
    DeviceFeatures f;
    const bool vaza = type == kTypeVaza;
    const bool zova = type == kTypeZova;
    const bool vivo = type == kTypeVivo;
    const bool doze = type == kTypeDoze;
    const bool duzi = type == kTypeDuzi;

    // The newer versions must be tested first, because the next branch takes the same types at any
    // version: kTypeVaza at 215 is Forced, at 214 IClassOffered.
    if ((doze && v >= 125) || (vaza && v >= 215)) {
        f.wiegand = WiegandRule::Forced;
    } else if (doze || vaza) {
        f.wiegand = WiegandRule::IClassOffered;
        f.wiegandGroupHiddenFirst = true;
    } else if (vivo || zova) {
        f.wiegand = WiegandRule::IClassHidden;
        f.wiegandGroupHiddenFirst = zova;
    }
    // Needs the rule chosen above: under Forced, 0x01 becomes 0x05.
    f.caps = f.wiegand == WiegandRule::Forced ? static_cast<std::uint8_t>(caps | kCapWiegand) : caps;

    f.protection = (duzi && v >= 121) || (doze && v >= 128);
    f.userString = f.protection && ((duzi && v >= 125) || (doze && v >= 131));
    f.outputMode12 = (vaza && v >= 120) || zova || vivo;
    f.outputMode13 = (vaza && v >= 216) || (zova && v >= 217) || (vivo && v >= 217);
    f.doubleRead = (doze && v >= 112) || duzi || (vaza && v >= 116) || zova || vivo;
    f.outputInversion = zova || vivo || (vaza && v >= 216);
    f.surnames = (doze && v >= 126) || (duzi && v >= 118) || (vaza && v >= 217) || (zova && v >= 218) ||
                 (vivo && v >= 218);
    return f;
}

}  // namespace zr::link
