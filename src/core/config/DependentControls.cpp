/*
 * Derives from a list's selected entry which other controls are shown or enabled. The functions
 * keep no state and touch no control; the caller applies the result.
 */
#include "core/config/DependentControls.h"

#include "core/config/ConfigLists.h"
#include "core/link/DeviceType.h"

namespace zr::config {

namespace {
constexpr int kFormatDecimalWithDot = 1;
constexpr int kFormatHex = 2;
}  // namespace

FuelOrderDependents fuelOrderDependents(std::optional<int> entry) {
    // An empty selection equals no entry, so it counts as not metered and the periods stay
    // enabled.
    const bool metered = entry == kFuelOrderMetered;
    return {metered, !metered};
}

CardFormatDependents cardFormatDependents(std::uint8_t typeCode, std::optional<int> entry) {
    CardFormatDependents d;
    switch (link::familyOf(typeCode)) {
        case link::Family::CardReader:
            d.legacyShown = entry == kFormatDecimalWithDot;
            break;
        case link::Family::FuelController:
            // Shown whatever the entry is; the entry only decides whether it can be used.
            d.oldVrfcShown = true;
            d.oldVrfcEnabled = entry == kFormatDecimalWithDot || entry == kFormatHex;
            break;
        default:
            break;
    }
    return d;
}

}  // namespace zr::config
