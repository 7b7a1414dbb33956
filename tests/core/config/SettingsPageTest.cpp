// What the settings page shows for a block, and the block it builds back.
#include <gtest/gtest.h>

#include <clocale>

#include "core/config/ConfigLists.h"
#include "core/config/ConfigToPage.h"
#include "core/config/PageToConfig.h"
#include "core/config/TextFields.h"

namespace zr::config {
namespace {

// Empty text is 0 for a word but 1 for the threshold. Results are cut to the field's width: 70000
// - 65536 = 4464 for the word, and the low byte of 4464, 112, for the threshold. Text that is no
// whole number, or is as large as 99999999999, gives 0.
TEST(TextFields, EmptyAndBadTextRules) {
    const struct {
        const char* text;
        std::uint16_t word, threshold;
    } ints[] = {
        {"", 0, 1},    {"0", 0, 0},    {"123", 123, 123}, {"70000", 4464, 112},
        {"abc", 0, 0}, {"12.5", 0, 0}, {" 42 ", 42, 42},  {"99999999999", 0, 0},
    };
    for (const auto& t : ints) {
        EXPECT_EQ(wordFieldValue(t.text), t.word) << t.text;
        EXPECT_EQ(thresholdFieldValue(t.text), t.threshold) << t.text;
    }
    // An empty factor means 1, but unreadable text means 0. A decimal comma counts as unreadable,
    // and 1e40, beyond the range of a float, gives 0 and not infinity.
    const std::pair<const char*, float> decimals[] = {
        {"", 1.0f},    {"2.5", 2.5f}, {"0", 0.0f},    {"2,5", 0.0f},
        {"abc", 0.0f}, {".5", 0.5f},  {"1e40", 0.0f},
    };
    for (const auto& [text, value] : decimals) EXPECT_EQ(decimalFieldValue(text), value) << text;
}

TEST(TextFields, DecimalPointWhateverTheLocale) {
    // The window's toolkit switches the C library to the user's locale; a comma locale
    // must not change how factors are shown or read.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    // setlocale returns null and changes nothing when a locale is missing, so the chain stops at
    // the first one installed.
    const bool switched = std::setlocale(LC_ALL, "de_DE.UTF-8") ||
                          std::setlocale(LC_ALL, "ru_RU.UTF-8") ||
                          std::setlocale(LC_ALL, "Russian_Russia.1251");  // the Windows name
    EXPECT_EQ(conversionFactorText(1.5f), "1.50000");
    EXPECT_EQ(valveCutoffText(0.25f), "0.250");
    EXPECT_EQ(parseDecimal("1.5"), 1.5);
    // The locale belongs to the whole process, so it is restored before the skip can leave the
    // test; otherwise later tests would run under it.
    std::setlocale(LC_ALL, saved.c_str());
    if (!switched)
        GTEST_SKIP() << "no comma-decimal locale installed; checked in the C locale only";
}

// Empty text takes the default passed in, while text that isn't hexadecimal gives no address and
// leaves the choice to the caller.
TEST(TextFields, AddressField) {
    EXPECT_EQ(addressFromText("", kDefaultFuelAddress), 0xD0);
    EXPECT_EQ(addressFromText("", kDefaultReaderAddress), 0xF0);
    EXPECT_EQ(addressFromText("e5", 0xD0), 0xE5);
    EXPECT_EQ(addressFromText("F1xyz", 0xD0), 0xF1);  // the first two characters only
    EXPECT_EQ(addressFromText("A", 0xD0), 0x0A);
    EXPECT_EQ(addressFromText("ZZ", 0xD0), std::nullopt);
    EXPECT_EQ(addressText(0x0A), "0A");
}

TEST(ShowConfig, FuelControllerPage) {
    FuelConfig c;
    c.fuelOrder = 6;  // names no entry
    c.valveMode = 3;  // names no entry
    c.accounting = 2;
    c.damping = 1;
    c.port = {0xD3, 2, 1};
    // Unlike the fuel order and valve mode above, format 7 still selects an entry, number 2.
    c.cards.cardFormat = 7;
    c.cards.oldVrfc = true;
    c.cards.wiegand = 1;
    c.periodOff = 65535;
    c.threshold = 3;
    c.timeOffset = -3;
    c.shiftStart = 1320;
    c.shiftDuration = 240;
    c.conversionFactor = 0.0f;
    c.valveCutoff = 12.3456f;
    const FuelSettingsPage p = showFuelConfig(c);
    EXPECT_EQ(p.cbDevMode, std::nullopt);
    EXPECT_EQ(p.cbKlapan_Mode, std::nullopt);
    EXPECT_EQ(p.cbTRK_USS, 2);
    EXPECT_EQ(p.cbDamp, 1);
    EXPECT_EQ(p.port.edModBusAddrCR, "D3");
    EXPECT_EQ(p.port.cbModBusSpeed, 2);
    EXPECT_EQ(p.port.cbFormatModbus, 1);
    EXPECT_EQ(p.cards.cbCardFormat, 2);
    EXPECT_TRUE(p.cards.cbOldVRFC);
    EXPECT_TRUE(p.cards.cbI_Class);
    EXPECT_EQ(p.cards.cbWiegandList, 1);
    EXPECT_EQ(p.edPeriod_Off, "65535");
    EXPECT_EQ(p.edLevel_beg, "3");
    // The list starts at GMT-12, so the entry is the offset plus 12: -3 + 12 = 9.
    EXPECT_EQ(p.cbTimeZone, 9);
    EXPECT_EQ(timeZoneItem(*p.cbTimeZone), "GMT- 3");
    EXPECT_EQ(timeZoneItem(kTimeZoneEntryOfGmt), "GMT+ 0");
    EXPECT_EQ(timeZoneItem(24), "GMT+12");
    EXPECT_EQ(p.shift, (ShiftTimes{22 * 60, 2 * 60, 4 * 60}));
    EXPECT_EQ(p.edCoeff_I_L, "0.00000");
    // The text shows the stored zero unchanged, while pulseFactorOf turns it into 1.
    EXPECT_EQ(pulseFactorOf(c.conversionFactor), 1.0f);
    EXPECT_EQ(p.edLitrsKlapan, "12.346");
}

TEST(ShowConfig, TimeOffsetOutsideTheListLeavesItEmpty) {
    FuelConfig c;
    // 13 + 12 = 25 lies past 24, the entry of GMT+12, so nothing is selected; -12 is the first
    // entry.
    c.timeOffset = 13;
    EXPECT_EQ(showFuelConfig(c).cbTimeZone, std::nullopt);
    c.timeOffset = -12;
    EXPECT_EQ(showFuelConfig(c).cbTimeZone, 0);
}

TEST(ShowConfig, ReaderPage) {
    ReaderConfig c;
    // In each pair the first element belongs to OK1 and the second to OK2. The four values differ,
    // so a swap of outputs or of values would show.
    c.mode = {17, 0};
    c.inverted = {true, false};
    c.value1 = {26, 7};
    c.value2 = {500, 8};
    c.cards.legacy = true;
    c.cards.oneWireOutput = true;
    const ReaderSettingsPage p = showReaderConfig(c);
    EXPECT_EQ(p.cbModeOK1, 17);
    EXPECT_EQ(p.cbModeOK2, 0);
    EXPECT_TRUE(p.cbOK1);
    EXPECT_EQ(p.teValue_1_OK1, "26");
    EXPECT_EQ(p.teValue_2_OK1, "500");
    EXPECT_EQ(p.teValue_1_OK2, "7");
    EXPECT_EQ(p.teValue_2_OK2, "8");
    EXPECT_TRUE(p.cards.cbLegacy && p.cards.cbOneWireEn);
    c.mode = {18, 31};
    EXPECT_EQ(showReaderConfig(c).cbModeOK1, std::nullopt);
    EXPECT_EQ(showReaderConfig(c).cbModeOK2, std::nullopt);
}

// The image passed to the build is a default block, so a value set here can come back only through
// the page. Passing the filled block as the image would hide a field that the page loses.
TEST(BuildConfig, ShownPageBuildsTheSameBlock) {
    FuelConfig fuel;
    fuel.fuelOrder = 4;
    fuel.accounting = 3;
    fuel.port = {0xD7, 4, 3};
    fuel.cards = {true, true, false, 2, 3, 2, false, true, true, false, true, true};
    fuel.periodOff = 10;
    fuel.periodEnable = 20;
    fuel.periodDriver = 30;
    fuel.threshold = 4;
    fuel.timeOffset = 5;
    fuel.shiftStart = 7 * 60 + 30;
    fuel.shiftDuration = 9 * 60 + 15;
    fuel.conversionFactor = 123.5f;
    fuel.valveCutoff = 0.5f;
    EXPECT_EQ(buildFuelConfig(showFuelConfig(fuel), FuelConfig{}, true), fuel);

    ReaderConfig reader;
    reader.mode = {14, 9};
    reader.inverted = {false, true};
    reader.port = {0xF3, 0, 2};
    reader.cards.legacy = true;
    reader.cards.oneWireOutput = true;
    // With the last build argument false, the bits come from the tick box alone and can only be 0
    // or 1, so a 2 would not survive this round trip.
    reader.cards.wiegand = 1;
    reader.value1 = {60000, 2};
    reader.value2 = {3, 4};
    EXPECT_EQ(buildReaderConfig(showReaderConfig(reader), ReaderConfig{}, false), reader);
}

// Values without a list entry show as no selection, and an empty selection takes the image's
// value. A block thus keeps numbers the page can't name.
TEST(BuildConfig, ListsWithoutSelectionKeepTheImage) {
    FuelConfig image;
    image.fuelOrder = 6;
    image.valveMode = 3;
    image.timeOffset = 13;
    image.port = {0xD9, 7, 6};
    image.cards.holdReliability = 5;
    FuelSettingsPage page = showFuelConfig(image);
    page.port.edModBusAddrCR = "G1";  // not hexadecimal: the device keeps its address
    const FuelConfig built = buildFuelConfig(page, image, true);
    EXPECT_EQ(built.fuelOrder, 6);
    EXPECT_EQ(built.valveMode, 3);
    EXPECT_EQ(built.timeOffset, 13);
    EXPECT_EQ(built.port, image.port);
    EXPECT_EQ(built.cards.holdReliability, 5);
}

// Empty text differs from unreadable text: an empty address becomes the default of the block's
// kind, D0 or F0, and doesn't keep the image's address.
TEST(BuildConfig, EmptyFieldsTakeTheirDefaults) {
    FuelSettingsPage fuel;
    fuel.port.edModBusAddrCR = "";
    fuel.edPeriod_Off = fuel.edLevel_beg = fuel.edCoeff_I_L = fuel.edLitrsKlapan = "";
    const FuelConfig f = buildFuelConfig(fuel, FuelConfig{}, false);
    EXPECT_EQ(f.port.address, 0xD0);
    EXPECT_EQ(f.periodOff, 0);
    EXPECT_EQ(f.threshold, 1);
    EXPECT_EQ(f.conversionFactor, 1.0f);
    EXPECT_EQ(f.valveCutoff, 1.0f);

    ReaderSettingsPage reader;
    reader.port.edModBusAddrCR = "";
    reader.teValue_2_OK2 = "";
    const ReaderConfig r = buildReaderConfig(reader, ReaderConfig{}, false);
    EXPECT_EQ(r.port.address, 0xF0);
    EXPECT_EQ(r.value2[1], 0);
}

// A box left ticked from another family's layout stands for no bit of this block, so
// the block meant is what the device can hold.
TEST(BuildConfig, BoxesOfTheOtherFamilysBlockSetNoBit) {
    FuelSettingsPage fuel;
    // Of these three only cbInverse has a bit in the fuel block; of the three ticked for the
    // reader below, only cbOneWireEn has one.
    fuel.cards.cbOneWireEn = fuel.cards.cbLegacy = fuel.cards.cbInverse = true;
    const FuelConfig f = buildFuelConfig(fuel, FuelConfig{}, false);
    EXPECT_FALSE(f.cards.oneWireOutput || f.cards.legacy);
    EXPECT_TRUE(f.cards.inverseByteOrder);
    ReaderSettingsPage reader;
    reader.cards.cbInverse = reader.cards.cbOldVRFC = reader.cards.cbOneWireEn = true;
    const ReaderConfig r = buildReaderConfig(reader, ReaderConfig{}, false);
    EXPECT_FALSE(r.cards.inverseByteOrder || r.cards.oldVrfc);
    EXPECT_TRUE(r.cards.oneWireOutput);
}

// The last argument chooses the source of the bits. False takes the tick box, so the list's 2 is
// ignored and 1 results; true takes the list entry.
TEST(BuildConfig, WiegandBitsFollowTheInterface) {
    ReaderSettingsPage page;
    page.cards.cbI_Class = true;
    page.cards.cbWiegandList = 2;
    EXPECT_EQ(buildReaderConfig(page, ReaderConfig{}, false).cards.wiegand, 1);  // bit 3 alone
    EXPECT_EQ(buildReaderConfig(page, ReaderConfig{}, true).cards.wiegand, 2);   // the list entry
    page.cards.cbI_Class = false;
    EXPECT_EQ(buildReaderConfig(page, ReaderConfig{}, false).cards.wiegand, 0);
}

TEST(DesignTimePage, BuildsTheFactoryBlock) {
    // The page before any read: 19200 8-N-1 at D0, hexadecimal numbers, GMT+0, shift
    // 08:00 for 12 hours, factors 1.0.
    const FuelConfig f = buildFuelConfig(FuelSettingsPage{}, FuelConfig{}, false);
    EXPECT_EQ(f.port, (InterfaceWord{0xD0, 1, 0}));
    EXPECT_EQ(f.cards.cardFormat, 2);
    EXPECT_EQ(f.timeOffset, 0);
    EXPECT_EQ(f.shiftStart, 480);
    EXPECT_EQ(f.shiftDuration, 720);
    // An empty threshold would give 1, so the page has to start with text that reads as 0.
    EXPECT_EQ(f.threshold, 0);
    EXPECT_EQ(f.conversionFactor, 1.0f);
}

}  // namespace
}  // namespace zr::config
