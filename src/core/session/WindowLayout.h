#pragma once

#include <cstdint>

#include "core/session/ControlChanges.h"
#include "core/session/SessionEvents.h"

namespace zr::session {

// Menu items whose captions follow the family (the card list file names).
inline constexpr const char* kMenuOpenCardList = "OpenCardList1";
inline constexpr const char* kMenuSaveCardList = "SaveCardList1";
inline constexpr const char* kMenuSaveLog = "miLog";

struct FamilyContext {
    bool writeMode = false;     // the tag production mode of the command line
    int cardFormatIndex = 0;    // the selected item of cbCardFormat
};

// The window laid out for a family: the card reader (52, 63, 72), the fuel controller
// (53, 64) or the magnetic-tag reader (71). Applied when the type differs from the one
// the window was last laid out for.
ControlChanges familyLayout(std::uint8_t typeCode, const FamilyContext& context);

// What the connection sequence shows for an identified device: the family's reader
// options, the Wiegand and capability rules, the title, the surname flag and the
// version-dependent check boxes.
ControlChanges connectedLayout(const ConnectedDevice& device);

// A device that was connected is gone: the panels and options it brought are cleared.
ControlChanges lossLayout();

// No device answers: the family radio buttons choose what the window offers.
ControlChanges offlineLayout(bool fuelController);

}  // namespace zr::session
