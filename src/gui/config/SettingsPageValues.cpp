/*
 * Copies the settings page's controls into plain page structures and back, with one read and show
 * pair for the fuelling controllers and one for the readers. Both pairs share the helpers for the
 * port and card groups, so a control common to the two families is handled in one place. An empty
 * optional and a list without selection stand for each other in both directions. Nothing is
 * validated here: text passes as typed, and a list index that the list does not have clears the
 * selection.
 */
#include "gui/config/SettingsPageValues.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTimeEdit>

#include "core/config/ShiftEditor.h"
#include "gui/config/SettingsPageUi.h"

namespace zr::gui {

using config::CardReadingPage;
using config::PortPage;

namespace {

void selectEntry(QComboBox* list, std::optional<int> entry) {
    // With 5 entries, 4 is selected, while 5 or an empty optional leaves the list without a
    // selection.
    const bool known = entry && *entry < list->count();
    // A list that names no entry stays empty, whatever it showed for a lost device.
    if (!known) list->setPlaceholderText({});
    // Index -1 is Qt's "no selection", which listEntry turns back into nullopt, so an unknown
    // value does not come back as entry 0.
    list->setCurrentIndex(known ? *entry : -1);
}

// The output lists carry their mode numbers as item data: a hidden mode never shifts
// what the others stand for.
std::optional<int> modeOf(const QComboBox* list) {
    const int index = list->currentIndex();
    // Without this test itemData(-1) would give an invalid variant and toInt() would return 0,
    // which looks like a real mode.
    if (index < 0) return std::nullopt;
    return list->itemData(index).toInt();
}

// findData returns -1 for a mode the list does not hold, so an unknown mode clears the selection
// just as nullopt does.
void selectMode(QComboBox* list, std::optional<int> mode) {
    list->setCurrentIndex(mode ? list->findData(*mode) : -1);
}

std::string textOf(const QLineEdit* field) {
    return field->text().toStdString();
}

void showText(QLineEdit* field, const std::string& text) {
    field->setText(QString::fromStdString(text));
}

// Seconds are dropped: 17:45:30 becomes 17 * 60 + 45 = 1065.
int minutesOf(const QTimeEdit* picker) {
    const QTime t = picker->time();
    return t.hour() * 60 + t.minute();
}

void showMinutes(QTimeEdit* picker, int minutes) {
    // A count of a full day or more wraps into the day, because QTime takes no hour above 23. One
    // full day shows as 00:00, and 510 shows as 08:30.
    const int m = minutes % config::kMinutesPerDay;
    picker->setTime(QTime(m / 60, m % 60));
}

// The values are matched to PortPage by position. Speed and format have the same type, so swapping
// them would still compile.
PortPage readPort(const SettingsPageUi& ui) {
    return {textOf(ui.edModBusAddrCR), listEntry(ui.cbModBusSpeed), listEntry(ui.cbFormatModbus)};
}

void showPort(const SettingsPageUi& ui, const PortPage& p) {
    showText(ui.edModBusAddrCR, p.edModBusAddrCR);
    selectEntry(ui.cbModBusSpeed, p.cbModBusSpeed);
    selectEntry(ui.cbFormatModbus, p.cbFormatModbus);
}

// Must name the same fields as showCards: a check box handled in only one of the two would be lost
// when settings are shown and read back.
CardReadingPage readCards(const SettingsPageUi& ui) {
    CardReadingPage c;
    c.cbE_Marine = ui.cbE_Marine->isChecked();
    c.cbHID = ui.cbHID->isChecked();
    c.cbNFC = ui.cbNFC->isChecked();
    c.cbI_Class = ui.cbI_Class->isChecked();
    c.cbWiegandList = listEntry(ui.cbWiegandList);
    c.cbCardFormat = listEntry(ui.cbCardFormat);
    c.cbErrCard = listEntry(ui.cbErrCard);
    c.cbOneWireEn = ui.cbOneWireEn->isChecked();
    c.cbEnableAck = ui.cbEnableAck->isChecked();
    c.cbInverse = ui.cbInverse->isChecked();
    c.cbLegacy = ui.cbLegacy->isChecked();
    c.cbOldVRFC = ui.cbOldVRFC->isChecked();
    c.cbDoubleRead = ui.cbDoubleRead->isChecked();
    return c;
}

void showCards(const SettingsPageUi& ui, const CardReadingPage& c) {
    ui.cbE_Marine->setChecked(c.cbE_Marine);
    ui.cbHID->setChecked(c.cbHID);
    ui.cbNFC->setChecked(c.cbNFC);
    ui.cbI_Class->setChecked(c.cbI_Class);
    selectEntry(ui.cbWiegandList, c.cbWiegandList);
    selectEntry(ui.cbCardFormat, c.cbCardFormat);
    selectEntry(ui.cbErrCard, c.cbErrCard);
    ui.cbOneWireEn->setChecked(c.cbOneWireEn);
    ui.cbEnableAck->setChecked(c.cbEnableAck);
    ui.cbInverse->setChecked(c.cbInverse);
    ui.cbLegacy->setChecked(c.cbLegacy);
    ui.cbOldVRFC->setChecked(c.cbOldVRFC);
    ui.cbDoubleRead->setChecked(c.cbDoubleRead);
}

}  // namespace

std::optional<int> listEntry(const QComboBox* list) {
    const int index = list->currentIndex();
    return index < 0 ? std::nullopt : std::optional<int>(index);
}

// Begin, end and time are three plain ints matched by position, so their order has to follow
// ShiftTimes.
config::ShiftTimes readShift(const SettingsPageUi& ui) {
    return {minutesOf(ui.ShiftBegin), minutesOf(ui.ShiftEnd), minutesOf(ui.ShiftTime)};
}

void showShift(const SettingsPageUi& ui, const config::ShiftTimes& shift) {
    // The named blockers last until the function returns. Without them a handler could run after
    // the first picker changed and see one new time beside two old ones.
    const QSignalBlocker a(ui.ShiftBegin), b(ui.ShiftEnd), c(ui.ShiftTime);
    showMinutes(ui.ShiftBegin, shift.ShiftBegin);
    showMinutes(ui.ShiftEnd, shift.ShiftEnd);
    showMinutes(ui.ShiftTime, shift.ShiftTime);
}

// Covers only the fuelling controllers' settings plus the shared port and card groups; the output
// modes and their values belong to readReaderPage.
config::FuelSettingsPage readFuelPage(const SettingsPageUi& ui) {
    config::FuelSettingsPage p;
    p.cbDevMode = listEntry(ui.cbDevMode);
    p.cbTRK_USS = listEntry(ui.cbTRK_USS);
    p.cbKlapan_Mode = listEntry(ui.cbKlapan_Mode);
    p.cbDamp = listEntry(ui.cbDamp);
    p.port = readPort(ui);
    p.cards = readCards(ui);
    p.edPeriod_Off = textOf(ui.edPeriod_Off);
    p.edPeriod_Enable = textOf(ui.edPeriod_Enable);
    p.edEnPerDriver = textOf(ui.edEnPerDriver);
    p.edLevel_beg = textOf(ui.edLevel_beg);
    p.cbTimeZone = listEntry(ui.cbTimeZone);
    p.shift = readShift(ui);
    p.edCoeff_I_L = textOf(ui.edCoeff_I_L);
    p.edLitrsKlapan = textOf(ui.edLitrsKlapan);
    return p;
}

// Only the shift pickers are filled silently. Other controls still emit their change signals, and
// a handler may run while later fields hold their former values.
void showFuelPage(const SettingsPageUi& ui, const config::FuelSettingsPage& p) {
    selectEntry(ui.cbDevMode, p.cbDevMode);
    selectEntry(ui.cbTRK_USS, p.cbTRK_USS);
    selectEntry(ui.cbKlapan_Mode, p.cbKlapan_Mode);
    selectEntry(ui.cbDamp, p.cbDamp);
    showCards(ui, p.cards);
    showPort(ui, p.port);
    showText(ui.edLitrsKlapan, p.edLitrsKlapan);
    showText(ui.edPeriod_Off, p.edPeriod_Off);
    showText(ui.edPeriod_Enable, p.edPeriod_Enable);
    showText(ui.edEnPerDriver, p.edEnPerDriver);
    showText(ui.edCoeff_I_L, p.edCoeff_I_L);
    showText(ui.edLevel_beg, p.edLevel_beg);
    selectEntry(ui.cbTimeZone, p.cbTimeZone);
    showShift(ui, p.shift);
}

// The output modes go through modeOf, unlike the other lists, because their row numbers are not
// the stored values.
config::ReaderSettingsPage readReaderPage(const SettingsPageUi& ui) {
    config::ReaderSettingsPage p;
    p.cbModeOK1 = modeOf(ui.cbModeOK1);
    p.cbModeOK2 = modeOf(ui.cbModeOK2);
    p.cbOK1 = ui.cbOK1->isChecked();
    p.cbOK2 = ui.cbOK2->isChecked();
    p.teValue_1_OK1 = textOf(ui.teValue_1_OK1);
    p.teValue_2_OK1 = textOf(ui.teValue_2_OK1);
    p.teValue_1_OK2 = textOf(ui.teValue_1_OK2);
    p.teValue_2_OK2 = textOf(ui.teValue_2_OK2);
    p.port = readPort(ui);
    p.cards = readCards(ui);
    return p;
}

// Counterpart of readReaderPage: the modes are found again by item data, so they survive a list
// whose rows have changed.
void showReaderPage(const SettingsPageUi& ui, const config::ReaderSettingsPage& p) {
    selectMode(ui.cbModeOK1, p.cbModeOK1);
    selectMode(ui.cbModeOK2, p.cbModeOK2);
    ui.cbOK1->setChecked(p.cbOK1);
    ui.cbOK2->setChecked(p.cbOK2);
    showText(ui.teValue_1_OK1, p.teValue_1_OK1);
    showText(ui.teValue_2_OK1, p.teValue_2_OK1);
    showText(ui.teValue_1_OK2, p.teValue_1_OK2);
    showText(ui.teValue_2_OK2, p.teValue_2_OK2);
    showCards(ui, p.cards);
    showPort(ui, p.port);
}

}  // namespace zr::gui
