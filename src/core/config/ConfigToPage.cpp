/*
 * Turns a decoded configuration block into the texts, check marks and list selections of the
 * settings page. showFuelConfig and showReaderConfig fill their own fields and leave the card and
 * port registers, which both families have, to showCards and showPort. entry() holds stored values
 * against the length of their list, so one unknown value cannot stop the rest of the page from
 * being filled. No state is kept between calls.
 */
#include "core/config/ConfigToPage.h"

#include <string>

#include "core/config/ConfigLists.h"
#include "core/config/OutputModes.h"
#include "core/config/ShiftEditor.h"
#include "core/config/TextFields.h"

namespace zr::config {

namespace {

// The entry a stored value selects, or no selection when the list has no such entry.
std::optional<int> entry(int value, std::size_t count) {
    // Indexes start at 0, so a value equal to count is already past the end: in a list of 4, 3
    // selects the last entry and 4 selects nothing.
    if (value < 0 || static_cast<std::size_t>(value) >= count) return std::nullopt;
    return value;
}

PortPage showPort(const InterfaceWord& w) {
    return {addressText(w.address), entry(w.speed, deviceSpeedItems().size()),
            entry(w.format, deviceFormatItems().size())};
}

CardReadingPage showCards(const CardReading& w) {
    CardReadingPage p;
    p.cbE_Marine = w.emMarine;
    p.cbHID = w.hid;
    p.cbNFC = w.nfc;
    // One stored value feeds two controls: its lowest bit ticks the box and the whole value picks
    // the list entry below.
    p.cbI_Class = (w.wiegand & 1) != 0;
    p.cbWiegandList = entry(w.wiegand, wiegandItems().size());
    p.cbCardFormat = shownCardFormat(w.cardFormat);
    p.cbErrCard = entry(w.holdReliability, holdReliabilityItems().size());
    p.cbOneWireEn = w.oneWireOutput;
    p.cbEnableAck = w.enableAck;
    p.cbInverse = w.inverseByteOrder;
    p.cbLegacy = w.legacy;
    p.cbOldVRFC = w.oldVrfc;
    p.cbDoubleRead = w.doubleRead;
    return p;
}

std::string decimal(unsigned v) {
    return std::to_string(v);
}

}  // namespace

// The comparison is exact: 0.00001 comes back as it is, only a true zero is replaced.
float pulseFactorOf(float conversionFactor) {
    return conversionFactor == 0.0f ? 1.0f : conversionFactor;
}

FuelSettingsPage showFuelConfig(const FuelConfig& c) {
    FuelSettingsPage p;
    p.cbDevMode = entry(c.fuelOrder, fuelOrderItems().size());
    p.cbTRK_USS = entry(c.accounting, accountingItems().size());
    p.cbKlapan_Mode = entry(c.valveMode, valveModeItems().size());
    p.cbDamp = entry(c.damping, dampingItems().size());
    p.cards = showCards(c.cards);
    p.port = showPort(c.port);
    p.edLitrsKlapan = valveCutoffText(c.valveCutoff);
    p.edPeriod_Off = decimal(c.periodOff);
    p.edPeriod_Enable = decimal(c.periodEnable);
    p.edEnPerDriver = decimal(c.periodDriver);
    p.edCoeff_I_L = conversionFactorText(c.conversionFactor);
    p.edLevel_beg = decimal(c.threshold);
    // An offset of 0 selects entry kTimeZoneEntryOfGmt; a negative one that lands below entry 0
    // leaves no selection.
    p.cbTimeZone = entry(c.timeOffset + kTimeZoneEntryOfGmt, kTimeZoneCount);
    p.shift = shiftFromRegisters(c.shiftStart, c.shiftDuration);
    return p;
}

ReaderSettingsPage showReaderConfig(const ReaderConfig& c) {
    ReaderSettingsPage p;
    p.cbModeOK1 = entry(c.mode[0], kOutputModeCount);
    p.cbModeOK2 = entry(c.mode[1], kOutputModeCount);
    p.cbOK1 = c.inverted[0];
    p.cbOK2 = c.inverted[1];
    p.teValue_1_OK1 = decimal(c.value1[0]);
    p.teValue_2_OK1 = decimal(c.value2[0]);
    p.teValue_1_OK2 = decimal(c.value1[1]);
    p.teValue_2_OK2 = decimal(c.value2[1]);
    p.cards = showCards(c.cards);
    p.port = showPort(c.port);
    return p;
}

}  // namespace zr::config
