/*
 * Turns the plain values of a settings page into a typed configuration block, ready for encoding.
 * Both builders start from a fresh block and fill each field from the page, using the image where
 * a list or the address gives no usable value. The port and card registers go through shared
 * helpers that take the block layout, as the two families differ in default address and in some
 * card bits.
 */
#include "core/config/PageToConfig.h"

#include "core/config/ConfigLists.h"
#include "core/config/ShiftEditor.h"
#include "core/config/TextFields.h"

namespace zr::config {

namespace {

// An entry index is stored as it is, without a check against the length of the list.
std::uint8_t chosen(const std::optional<int>& entry, std::uint8_t image) {
    return entry ? static_cast<std::uint8_t>(*entry) : image;
}

InterfaceWord buildPort(const PortPage& p, const InterfaceWord& image, BlockLayout layout) {
    InterfaceWord w;
    // Two fallbacks apply in turn: an empty field gives the family's default inside
    // addressFromText, while text that is not hexadecimal gives nullopt and so the image's
    // address.
    w.address = addressFromText(p.edModBusAddrCR, defaultAddress(layout)).value_or(image.address);
    w.speed = chosen(p.cbModBusSpeed, image.speed);
    w.format = chosen(p.cbFormatModbus, image.format);
    return w;
}

CardReading buildCards(const CardReadingPage& p, const CardReading& image, bool wiegandInterface,
                       BlockLayout layout) {
    const bool fuel = layout == BlockLayout::Fuel;
    CardReading w;
    w.emMarine = p.cbE_Marine;
    w.hid = p.cbHID;
    w.nfc = p.cbNFC;
    // Without the Wiegand interface the check box alone decides, so the result is 1 or 0 and a
    // list entry such as 2 is ignored.
    w.wiegand = wiegandInterface ? chosen(p.cbWiegandList, image.wiegand) : (p.cbI_Class ? 1 : 0);
    w.cardFormat = chosen(p.cbCardFormat, image.cardFormat);
    w.holdReliability = chosen(p.cbErrCard, image.holdReliability);
    // A box of the other family's block stands for no bit of this one, whatever it holds.
    w.oneWireOutput = !fuel && p.cbOneWireEn;
    w.enableAck = p.cbEnableAck;
    // Inverse order and legacy share bit 13 of the register, so at most one of them may come
    // through for a given layout.
    w.inverseByteOrder = fuel && p.cbInverse;
    w.legacy = !fuel && p.cbLegacy;
    w.oldVrfc = fuel && p.cbOldVRFC;
    w.doubleRead = p.cbDoubleRead;
    return w;
}

}  // namespace

FuelConfig buildFuelConfig(const FuelSettingsPage& p, const FuelConfig& image,
                           bool wiegandInterface) {
    FuelConfig c;
    c.fuelOrder = chosen(p.cbDevMode, image.fuelOrder);
    c.accounting = chosen(p.cbTRK_USS, image.accounting);
    c.valveMode = chosen(p.cbKlapan_Mode, image.valveMode);
    c.damping = chosen(p.cbDamp, image.damping);
    c.port = buildPort(p.port, image.port, BlockLayout::Fuel);
    c.cards = buildCards(p.cards, image.cards, wiegandInterface, BlockLayout::Fuel);
    c.periodOff = wordFieldValue(p.edPeriod_Off);
    c.periodEnable = wordFieldValue(p.edPeriod_Enable);
    c.periodDriver = wordFieldValue(p.edEnPerDriver);
    // Has its own rule: an empty field gives 1 here, whereas the periods above give 0.
    c.threshold = thresholdFieldValue(p.edLevel_beg);
    // The list index is counted from the GMT entry: that entry gives 0, the one three places
    // before it gives -3. The signed type keeps offsets west of GMT negative.
    c.timeOffset = p.cbTimeZone ? static_cast<std::int16_t>(*p.cbTimeZone - kTimeZoneEntryOfGmt)
                                : image.timeOffset;
    c.shiftStart = shiftStartRegister(p.shift);
    // A whole day of 1440 minutes goes into the register as 0.
    c.shiftDuration = shiftDurationRegister(p.shift);
    c.conversionFactor = decimalFieldValue(p.edCoeff_I_L);
    c.valveCutoff = decimalFieldValue(p.edLitrsKlapan);
    return c;
}

ReaderConfig buildReaderConfig(const ReaderSettingsPage& p, const ReaderConfig& image,
                               bool wiegandInterface) {
    ReaderConfig c;
    c.mode = {chosen(p.cbModeOK1, image.mode[0]), chosen(p.cbModeOK2, image.mode[1])};
    c.inverted = {p.cbOK1, p.cbOK2};
    c.port = buildPort(p.port, image.port, BlockLayout::Reader);
    c.cards = buildCards(p.cards, image.cards, wiegandInterface, BlockLayout::Reader);
    c.value1 = {wordFieldValue(p.teValue_1_OK1), wordFieldValue(p.teValue_1_OK2)};
    c.value2 = {wordFieldValue(p.teValue_2_OK1), wordFieldValue(p.teValue_2_OK2)};
    return c;
}

}  // namespace zr::config
