/*
 * Checks how a device's raw identity (type code, capability bits, version bytes, serial number)
 * turns into the numbers and texts the program works with, and how long to wait for replies at a
 * given speed index. The larger tests loop over a table with EXPECT checks, so a failing row
 * prints its input and the remaining rows still run. Titles also depend on the language held by
 * the app module, which has to be set before a title is asked for.
 */
#include <gtest/gtest.h>

#include "core/app/Language.h"
#include "core/link/DeviceType.h"
#include "core/link/ReplyTimeouts.h"

namespace zr::link {
namespace {

// The number is major * 100 + minor, so "DUZI-1.5" gives 1 * 100 + 5 = 105, not 150. Text without
// a dash, a dot or a numeric major part gives 0.
TEST(DeviceType, FirmwareVersionFromVersionText) {
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"VAZA-2.14", 214}, {"VAZA-2.17", 217}, {"DOZE-1.31", 131}, {"DUZI-1.5", 105},
        {"VAZA_2.14", 0},   {"VAZA", 0},        {"VAZA-2", 0},      {"", 0},
        {"VAZA-x.14", 0},   {"VIVO-10.02", 1002},
    };
    for (const auto& c : cases) EXPECT_EQ(parseFirmwareVersion(c.text), c.expected) << c.text;
}

TEST(DeviceType, VersionTextStopsAtZeroAndAfterTenBytes) {
    const std::uint8_t padded[] = {'V', 'A', 'Z', 'A', '-', '2', '.', '1', '3', 0};
    EXPECT_EQ(versionTextFromBytes(padded), "VAZA-2.13");
    // Eleven bytes with no zero among them: the tenth, 'X', is still taken and 'Y' is dropped.
    const std::uint8_t full[] = {'D', 'O', 'Z', 'E', '-', '1', '.', '3', '1', 'X', 'Y'};
    EXPECT_EQ(versionTextFromBytes(full), "DOZE-1.31X");
}

TEST(DeviceType, SerialAboveThresholdIsHidden) {
    EXPECT_EQ(serialText(8499999), "8499999");
    EXPECT_EQ(serialText(8500000), "??????");
    EXPECT_EQ(serialText(0), "0");
}

TEST(DeviceType, TitlesWithCapabilitySuffixes) {
    app::setLanguage(app::Language::English);
    // Bit 0 of caps adds EM, bit 1 NFC and bit 2 Wiegand, so 0x05 reads "(EM) + Wiegand". Type 71
    // shows no suffix even with all three bits set.
    const struct {
        std::uint8_t type;
        std::uint8_t caps;
        const char* title;
    } cases[] = {
        {52, 0x05, "ZR-CardReader Raze (EM) + Wiegand"},
        {63, 0x03, "ZR-CardReader Raze (EM+NFC)"},
        {72, 0x02, "ZR-CardReader Raze (NFC)"},
        {72, 0x00, "ZR-CardReader Raze"},
        {53, 0x04, "VURE Raze fuelling controller + Wiegand"},
        {64, 0x01, "VURE Raze fuelling controller (EM)"},
        {71, 0x07, "RE-Zezoro-D magnetic tag reader"},
    };
    for (const auto& c : cases) EXPECT_EQ(typeTitle(c.type, c.caps), c.title) << int{c.type};
    app::setLanguage(app::Language::Russian);
    EXPECT_EQ(typeTitle(53, 0), "Контроллер заправки VURE Raze");
    EXPECT_EQ(typeTitle(71, 0), "Считыватель магнитных меток RE-Zezoro-D");
}

TEST(DeviceType, FamiliesAndServedCodes) {
    EXPECT_EQ(familyOf(52), Family::CardReader);
    EXPECT_EQ(familyOf(63), Family::CardReader);
    EXPECT_EQ(familyOf(72), Family::CardReader);
    EXPECT_EQ(familyOf(53), Family::FuelController);
    EXPECT_EQ(familyOf(64), Family::FuelController);
    EXPECT_EQ(familyOf(71), Family::TagReader);
    EXPECT_FALSE(isServedType(42));
    EXPECT_FALSE(isServedType(0));
}

TEST(ReplyTimeouts, FollowTheSpeedIndex) {
    using std::chrono::milliseconds;
    const int reads[] = {400, 400, 200, 200, 200};
    const int writes[] = {800, 800, 400, 400, 400};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(readTimeout(i), milliseconds(reads[i])) << i;
        EXPECT_EQ(writeTimeout(i), milliseconds(writes[i])) << i;
    }
    // Index 7 lands on entry 2, hence 200 ms.
    EXPECT_EQ(readTimeout(7), milliseconds(200));  // taken modulo 5
}

}  // namespace
}  // namespace zr::link
