/*
 * Pins down which functions a device offers, worked out from its type code, its capability bits
 * and its firmware version as major * 100 + minor. The first test walks a table of types and
 * versions, and the second looks at the capability bits that come back and at one flag that
 * depends on the type. A new firmware threshold needs a row on either side of it, since a single
 * row cannot show where the change happens.
 */
#include <gtest/gtest.h>

#include "core/link/Features.h"

namespace zr::link {
namespace {

// For type 52 adjacent rows fix the exact steps: Wiegand becomes forced at 215, mode 13 and
// inversion arrive at 216, surnames at 217. Type 63 gets surnames one version later, at 218. For
// types 53 and 64 the rows lie further apart: protection is off at 125 and on at 128 for type 53,
// so 126 and 127 are not pinned here. Type 71 has none of these functions, even at 300.
TEST(Features, VersionThresholdsByType) {
    const struct {
        const char* name;
        std::uint8_t type;
        int version;
        WiegandRule wiegand;
        bool protection, userString, mode12, mode13, doubleRead, inversion, surnames;
    } cases[] = {
        // VAZA-2.14: Wiegand not forced, no mode 13, no inversion boxes.
        {"VAZA 214", 52, 214, WiegandRule::IClassOffered, false, false, true, false, true, false, false},
        {"VAZA 215", 52, 215, WiegandRule::Forced, false, false, true, false, true, false, false},
        {"VAZA 216", 52, 216, WiegandRule::Forced, false, false, true, true, true, true, false},
        {"VAZA 217", 52, 217, WiegandRule::Forced, false, false, true, true, true, true, true},
        {"VAZA 115", 52, 115, WiegandRule::IClassOffered, false, false, false, false, false, false, false},
        {"ZOVA 217", 63, 217, WiegandRule::IClassHidden, false, false, true, true, true, true, false},
        {"ZOVA 218", 63, 218, WiegandRule::IClassHidden, false, false, true, true, true, true, true},
        {"VIVO 216", 72, 216, WiegandRule::IClassHidden, false, false, true, false, true, true, false},
        {"DOZE 111", 53, 111, WiegandRule::IClassOffered, false, false, false, false, false, false, false},
        {"DOZE 125", 53, 125, WiegandRule::Forced, false, false, false, false, true, false, false},
        {"DOZE 128", 53, 128, WiegandRule::Forced, true, false, false, false, true, false, true},
        {"DOZE 131", 53, 131, WiegandRule::Forced, true, true, false, false, true, false, true},
        {"DUZI 117", 64, 117, WiegandRule::None, false, false, false, false, true, false, false},
        {"DUZI 121", 64, 121, WiegandRule::None, true, false, false, false, true, false, true},
        {"DUZI 125", 64, 125, WiegandRule::None, true, true, false, false, true, false, true},
        {"tag reader", 71, 300, WiegandRule::None, false, false, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        // The capability byte is the same in every row, so differences between rows come from type
        // and version alone.
        const auto f = features(c.type, 0x01, c.version);
        EXPECT_EQ(f.wiegand, c.wiegand) << c.name;
        EXPECT_EQ(f.protection, c.protection) << c.name;
        EXPECT_EQ(f.userString, c.userString) << c.name;
        EXPECT_EQ(f.outputMode12, c.mode12) << c.name;
        EXPECT_EQ(f.outputMode13, c.mode13) << c.name;
        EXPECT_EQ(f.doubleRead, c.doubleRead) << c.name;
        EXPECT_EQ(f.outputInversion, c.inversion) << c.name;
        EXPECT_EQ(f.surnames, c.surnames) << c.name;
    }
}

TEST(Features, ForcedWiegandSetsCapabilityBitTwo) {
    // Forcing Wiegand ORs 0x04 into the caps passed in and keeps the other bits: 0x01 becomes 0x05
    // and 0x02 becomes 0x06. At 214 nothing is forced, so 0x01 comes back unchanged.
    EXPECT_EQ(features(52, 0x01, 215).caps, 0x05);
    EXPECT_EQ(features(52, 0x01, 214).caps, 0x01);
    EXPECT_EQ(features(53, 0x02, 125).caps, 0x06);
    EXPECT_TRUE(features(63, 0, 200).wiegandGroupHiddenFirst);
    EXPECT_FALSE(features(72, 0, 200).wiegandGroupHiddenFirst);
    EXPECT_TRUE(features(52, 0, 200).wiegandGroupHiddenFirst);
}

}  // namespace
}  // namespace zr::link
