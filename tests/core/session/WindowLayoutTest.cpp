/*
 * Checks which controls of the window are shown, hidden, enabled, renamed or reselected as the
 * device type, its version and the connection change. The layout functions return their result as
 * a list of changes, so no window is needed: a test asks for a layout, then looks up one change by
 * object name and kind. The cases go from the layout of a device family, through the one refined
 * by a connected device's capabilities and version, to the offline and lost states. A control
 * without a change is a result of its own, distinct from a hidden one.
 */
#include <gtest/gtest.h>

#include "core/app/Language.h"
#include "core/link/Features.h"
#include "core/session/WindowLayout.h"

namespace zr::session {
namespace {

using What = ControlChange::What;

// Gives true for shown, false for hidden and nullopt when the layout says nothing about the
// object's visibility. A test that expects false therefore needs a change that hides the control;
// a missing change does not pass for one.
std::optional<bool> visible(const ControlChanges& c, const char* object) {
    const auto* change = findChange(c, object, What::Visible);
    return change ? std::optional<bool>(change->flag) : std::nullopt;
}

TEST(WindowLayout, FamilyTable) {
    app::setLanguage(app::Language::English);
    const struct {
        const char* object;
        // The columns are the layouts for type codes 63, 64 and 71, in that order.
        bool reader, fuel, tag;
    } rows[] = {
        {"gbVEDA", true, false, true},     {"gbOK1", true, false, false},   {"gbVRFC", false, true, false},
        {"gbUSS", false, true, false},     {"agbShift", false, true, false}, {"btClearLog", false, true, false},
        {"gbTypeCard", true, true, false}, {"cbErrCard", true, true, false}, {"cbCardFormat", true, true, false},
        {"cbOldVRFC", false, true, false}, {"ImageInfo", false, true, false}, {"pId_M", false, false, true},
        {"TabSheet2", true, true, false},  {"miLog", false, true, false},
        // The 1-Wire output bit is in the readers' block only (the tag reader's too).
        {"cbOneWireEn", true, false, true},
    };
    const auto reader = familyLayout(63, {});
    const auto fuel = familyLayout(64, {});
    const auto tag = familyLayout(71, {});
    for (const auto& r : rows) {
        EXPECT_EQ(visible(reader, r.object), r.reader) << r.object;
        EXPECT_EQ(visible(fuel, r.object), r.fuel) << r.object;
        EXPECT_EQ(visible(tag, r.object), r.tag) << r.object;
    }
    // The menu caption names the card list file, which differs by family: VURE for type 64, ROZU
    // for type 71.
    EXPECT_EQ(findChange(fuel, kMenuOpenCardList, What::Text)->text, "Open CardListVURE.csv");
    EXPECT_EQ(findChange(tag, kMenuSaveCardList, What::Text)->text, "Save CardListROZU.csv");
    EXPECT_EQ(findChange(tag, "btSaveConfig", What::Text)->text, "Write settings");
    EXPECT_EQ(findChange(fuel, "miLog", What::Text)->text, "Save log to file");
}

// For type 52 the format index shows or hides cbLegacy; for type 53 it enables or disables
// cbOldVRFC instead. Hence the first two checks look at Visible and the next two at Enabled.
TEST(WindowLayout, CardFormatDrivesTheLegacyBoxes) {
    EXPECT_EQ(visible(familyLayout(52, {.cardFormatIndex = 1}), "cbLegacy"), true);
    EXPECT_EQ(visible(familyLayout(52, {.cardFormatIndex = 2}), "cbLegacy"), false);
    EXPECT_TRUE(findChange(familyLayout(53, {.cardFormatIndex = 2}), "cbOldVRFC", What::Enabled)->flag);
    EXPECT_FALSE(findChange(familyLayout(53, {.cardFormatIndex = 0}), "cbOldVRFC", What::Enabled)->flag);
    // Write mode overrides the family table: cbOneWireEn is shown for type 71 there and hidden
    // here, along with the save button.
    const auto writeMode = familyLayout(71, {.writeMode = true});
    EXPECT_EQ(visible(writeMode, "gbIdWrite"), true);
    EXPECT_EQ(visible(writeMode, "btSaveConfig"), false);
    EXPECT_EQ(visible(writeMode, "cbOneWireEn"), false);
    EXPECT_EQ(findChange(writeMode, "pPre_Id", What::Text)->text, "79");
}

ConnectedDevice deviceOf(std::uint8_t type, std::uint8_t caps, int version) {
    ConnectedDevice d;
    d.versionRead = true;
    d.features = link::features(type, caps, version);
    d.identity.typeCode = type;
    // The capabilities are taken from features() and not from the argument, so identity and
    // features agree even where features() alters them for a type or version.
    d.identity.caps = d.features.caps;
    d.title = "title";
    return d;
}

TEST(WindowLayout, ReaderOptionsFollowWiegandAndCapabilities) {
    const struct {
        const char* name;
        std::uint8_t type, caps;
        int version;
        // Here nullopt means that the layout must leave the control alone. The tag reader gets the
        // same 0x07 as the ZOVA row, yet its two card boxes are not touched and its Wiegand group
        // is hidden, so the type counts as well as the bits.
        std::optional<bool> iClass, wiegand, emMarine, nfc;
    } cases[] = {
        // VAZA-2.14: i-Class offered; no Wiegand bit: the group stays hidden.
        {"VAZA 214 EM", 52, 0x01, 214, true, false, true, false},
        // VAZA-2.15 forces Wiegand on: group shown, i-Class hidden.
        {"VAZA 215 NFC", 52, 0x02, 215, false, true, false, true},
        {"ZOVA EM+NFC+W", 63, 0x07, 218, false, true, true, true},
        {"VIVO none", 72, 0x00, 218, false, false, std::nullopt, std::nullopt},
        {"tag reader", 71, 0x07, 105, false, false, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto changes = connectedLayout(deviceOf(c.type, c.caps, c.version));
        EXPECT_EQ(visible(changes, "cbI_Class"), c.iClass) << c.name;
        EXPECT_EQ(visible(changes, "gbWiegand"), c.wiegand) << c.name;
        EXPECT_EQ(visible(changes, "cbE_Marine"), c.emMarine) << c.name;
        EXPECT_EQ(visible(changes, "cbNFC"), c.nfc) << c.name;
        // Readers have no protection, whatever family the window started in.
        EXPECT_EQ(visible(changes, "TabSheet1"), false) << c.name;
    }
}

// One type and one set of capabilities at three versions: 127 has no protection tab, 130 has the
// tab without the identifier string, 131 has both.
TEST(WindowLayout, FuelControllerProtectionAndIdentifierString) {
    const auto old = connectedLayout(deviceOf(53, 0x01, 127));
    EXPECT_EQ(visible(old, "TabSheet1"), false);
    const auto protectedOnly = connectedLayout(deviceOf(53, 0x01, 130));
    EXPECT_EQ(visible(protectedOnly, "TabSheet1"), true);
    EXPECT_EQ(visible(protectedOnly, "teUserString"), false);
    EXPECT_EQ(visible(protectedOnly, "btWriteUserString"), false);
    // Hidden by the offline family, the identifier buttons return with a device that has it.
    const auto withIdentifier = connectedLayout(deviceOf(53, 0x01, 131));
    EXPECT_EQ(visible(withIdentifier, "btReadUserString"), true);
    EXPECT_EQ(visible(withIdentifier, "btWriteUserString"), true);
    EXPECT_TRUE(findChange(protectedOnly, "btSetParole", What::Enabled)->flag);
    EXPECT_EQ(visible(connectedLayout(deviceOf(64, 0, 125)), "Label31"), true);
}

TEST(WindowLayout, OfflineFamiliesAndLoss) {
    app::setLanguage(app::Language::English);
    const auto fuel = offlineLayout(true);
    EXPECT_EQ(findChange(fuel, "pDevice_Type", What::Text)->text, "Modbus commands for VURE Raze controller");
    EXPECT_EQ(visible(fuel, "TabSheet1"), true);
    // With no device connected the protection tab is shown, but its erase button is disabled.
    EXPECT_FALSE(findChange(fuel, "btEraseParole", What::Enabled)->flag);
    EXPECT_EQ(visible(offlineLayout(false), "TabSheet1"), false);
    const auto loss = lossLayout();
    EXPECT_EQ(findChange(loss, "Panel2", What::Text)->text, "-----");
    EXPECT_EQ(visible(loss, "gbFirmware"), false);
    // Losing the device also puts this selection back to its first entry.
    EXPECT_EQ(findChange(loss, "cbModeOK1", What::Select)->index, 0);
}

}  // namespace
}  // namespace zr::session
