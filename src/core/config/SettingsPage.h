#pragma once

#include <optional>
#include <string>

namespace zr::config {

// The settings page as plain values, one member per control, named after the control.
// A list is an entry index, or nullopt when it shows no selection (a stored value that
// names no entry). The window copies these to and from its controls on its own thread;
// the device operations work on them without touching a control. Default-constructed,
// each holds the design-time values the page shows before any block was read.

// The RS-485 row of both families (group gpPortSetup).
struct PortPage {
    std::string edModBusAddrCR = "D0";
    std::optional<int> cbModBusSpeed = 1;   // "19200"
    std::optional<int> cbFormatModbus = 0;  // 8-N-1
};

// Card reading, both families. cbOneWireEn and cbLegacy exist on readers only,
// cbInverse and cbOldVRFC on fuel controllers only.
struct CardReadingPage {
    bool cbE_Marine = false;
    bool cbHID = false;
    bool cbNFC = false;
    bool cbI_Class = false;
    std::optional<int> cbWiegandList = 0;
    std::optional<int> cbCardFormat = 2;  // "Шестнадцатеричный (HEX)"
    std::optional<int> cbErrCard = 0;     // "Стандартная"
    bool cbOneWireEn = false;
    bool cbEnableAck = false;
    bool cbInverse = false;
    bool cbLegacy = false;
    bool cbOldVRFC = false;
    bool cbDoubleRead = false;
};

// The shift pickers in minutes after midnight. ShiftTime is a duration: 1440 is a whole
// day (the picker shows it as 00:00 of the next day).
struct ShiftTimes {
    int ShiftBegin = 8 * 60;
    int ShiftEnd = 20 * 60;
    int ShiftTime = 12 * 60;
    bool operator==(const ShiftTimes&) const = default;
};

// The fuel controller's part of the page (group gbVRFC and the shift and clock groups).
struct FuelSettingsPage {
    std::optional<int> cbDevMode = 0;
    std::optional<int> cbTRK_USS = 0;
    std::optional<int> cbKlapan_Mode = 0;
    std::optional<int> cbDamp = 0;
    PortPage port;
    CardReadingPage cards;
    std::string edPeriod_Off = "0";
    std::string edPeriod_Enable = "0";
    std::string edEnPerDriver = "0";
    std::string edLevel_beg = "0";
    std::optional<int> cbTimeZone = 12;  // "GMT+ 0"
    ShiftTimes shift;
    std::string edCoeff_I_L = "1.0";
    std::string edLitrsKlapan = "1.0";
};

// The readers' part of the page (group gbVEDA).
struct ReaderSettingsPage {
    std::optional<int> cbModeOK1 = 0;
    std::optional<int> cbModeOK2 = 0;
    bool cbOK1 = false;
    bool cbOK2 = false;
    std::string teValue_1_OK1 = "0";
    std::string teValue_2_OK1 = "0";
    std::string teValue_1_OK2 = "0";
    std::string teValue_2_OK2 = "0";
    PortPage port;
    CardReadingPage cards;
};

}  // namespace zr::config
