// The dependent editors of the settings page, as the window runs them on its events.
#include <gtest/gtest.h>

#include "core/app/Language.h"
#include "core/config/DependentControls.h"
#include "core/config/EditFieldRules.h"
#include "core/config/OutputEditor.h"
#include "core/config/ShiftEditor.h"

namespace zr::config {
namespace {

// The expected labels and warnings depend on the language set for the whole application, so each
// test pins English first. Russian is put back afterwards whatever was set before.
class OutputEditorTest : public ::testing::Test {
  protected:
    void SetUp() override { app::setLanguage(app::Language::English); }
    void TearDown() override { app::setLanguage(app::Language::Russian); }

    // Both outputs as the editors leave them after a read of these modes.
    static OutputsState shown(int mode1, int mode2) {
        OutputsState s;
        s[0].mode = mode1;
        s[1].mode = mode2;
        // Output 1 is rebuilt from the state that output 0 returned, so a Wiegand mode on output 0
        // has already had its effect on it. Warnings from both passes are dropped.
        s = rebuildOutputEditor(s, 0, {}).state;
        return rebuildOutputEditor(s, 1, {}).state;
    }
};

TEST_F(OutputEditorTest, LabelsFollowTheMode) {
    const struct {
        int mode;
        bool v1, v2;
        const char* label1;
    } cases[] = {
        {1, true, false, "Pulse duration, ms"},
        {13, true, false, "Delay duration, ms"},
        {8, true, true, "Signal enable delay, sec."},
        {17, true, true, "Format bit count (26-64)"},
        {10, false, false, "Значение 1"},
        {0, false, false, "Значение 1"},
    };
    for (const auto& c : cases) {
        const OutputsState s = shown(c.mode, 0);
        EXPECT_EQ(s[0].value1Shown, c.v1) << c.mode;
        EXPECT_EQ(s[0].value2Shown, c.v2) << c.mode;
        EXPECT_EQ(s[0].value1Label, c.label1) << c.mode;
    }
    EXPECT_EQ(shown(16, 0)[0].value2Label, "Card latch delay, sec.");
    EXPECT_EQ(shown(17, 0)[0].value2Label, "Repeat period (300-1200), ms");
}

TEST_F(OutputEditorTest, WiegandTakesTheOtherOutput) {
    OutputsState s = shown(0, 5);
    // The inversions must differ beforehand: with equal ones, the check that output 1 ends up
    // inverted would pass even if nothing were copied.
    s[1].inverted = false;
    s[0].inverted = true;
    s[0].mode = 17;
    // The last argument holds the modes last read. Choosing 17 for output 0 turns output 1 from 5
    // to 0, hides its values, disables its group and copies the inversion.
    const auto out = outputModeChosen(s, 0, {0, 5});
    EXPECT_FALSE(out.warning);
    EXPECT_EQ(out.state[1].mode, 0);
    EXPECT_FALSE(out.state[1].value1Shown || out.state[1].value2Shown);
    EXPECT_FALSE(out.state[1].groupEnabled);
    EXPECT_TRUE(out.state[1].inverted);
    EXPECT_TRUE(out.state[0].value1Shown && out.state[0].value2Shown);
}

TEST_F(OutputEditorTest, OutputTakenByWiegandRefusesAnyMode) {
    OutputsState s = rebuildOutputEditor(shown(0, 0), 0, {}).state;
    s[0].mode = 17;
    s[0].inverted = true;
    // This pass puts Wiegand into effect on output 0 first. Mode 4 on output 1 is then set back to
    // 0, and its inversion again follows output 0.
    s = rebuildOutputEditor(s, 0, {}).state;
    s[1].mode = 4;
    s[1].inverted = false;
    const auto out = outputModeChosen(s, 1, {17, 0});
    EXPECT_EQ(out.state[1].mode, 0);
    EXPECT_TRUE(out.state[1].inverted);
    // This warning is Russian in both languages.
    EXPECT_EQ(out.warning, (WarningBox{"Выход занят под WIEGAND", "Внимание !!!"}));
}

// Modes 14 and 7 both claim the ignition input, so they can't stand together. Output 1 returns
// from 7 to 3, its entry in the modes last read, and output 0 stays untouched.
TEST_F(OutputEditorTest, SecondIgnitionModeFallsBackToTheModeLastRead) {
    OutputsState s = shown(14, 3);
    s[1].mode = 7;
    const auto out = outputModeChosen(s, 1, {14, 3});
    EXPECT_EQ(out.warning, (WarningBox{"Ignition input is already in use", "Warning"}));
    EXPECT_EQ(out.state[1].mode, 3);
    EXPECT_FALSE(out.state[1].value1Shown || out.state[1].value2Shown);
    EXPECT_EQ(out.state[0], s[0]);
}

// A single 17 would clear and disable the other output. With 17 on both, the rebuild only warns,
// and output 1 keeps its mode and its enabled group.
TEST_F(OutputEditorTest, WiegandOnBothOutputsIsRefusedWithoutChanges) {
    OutputsState s = shown(0, 0);
    s[0].mode = 17;
    s[1].mode = 17;
    const auto out = rebuildOutputEditor(s, 0, {0, 0});
    EXPECT_EQ(out.warning, (WarningBox{"WIEGAND is already in use", "Warning"}));
    EXPECT_EQ(out.state[1].mode, 17);
    EXPECT_TRUE(out.state[1].groupEnabled);
}

TEST_F(OutputEditorTest, LeavingWiegandEnablesTheOtherGroupAgain) {
    OutputsState s = shown(17, 0);
    ASSERT_FALSE(s[1].groupEnabled);
    s[0].mode = 2;
    const auto out = outputModeChosen(s, 0, {17, 0});
    EXPECT_TRUE(out.state[1].groupEnabled);
    EXPECT_TRUE(out.state[0].value1Shown);
    EXPECT_FALSE(out.state[0].value2Shown);
}

TEST_F(OutputEditorTest, InversionFollowsOnlyUnderWiegand) {
    OutputsState s = shown(17, 0);
    s[0].inverted = true;
    EXPECT_TRUE(inversionClicked(s, 0)[1].inverted);
    s = shown(5, 0);
    s[0].inverted = true;
    EXPECT_FALSE(inversionClicked(s, 0)[1].inverted);
}

TEST(EditFieldRules, OutputValuesAreLimitedTo60000) {
    EXPECT_EQ(limitOutputValue("65000"), "60000");
    EXPECT_EQ(limitOutputValue("60001"), "60000");
    EXPECT_EQ(limitOutputValue("59999"), "59999");
    EXPECT_EQ(limitOutputValue("6500"), "6500");  // checked once the fifth digit is typed
    EXPECT_EQ(limitOutputValue("9.999"), "9.999");
}

// Empty text stays empty, so the field can be cleared before a new digit is typed;
// thresholdFieldValue later reads it as 1. Text that is no number goes to the lower bound.
TEST(EditFieldRules, ThresholdIsKeptBetweenOneAndFive) {
    const std::pair<const char*, const char*> cases[] = {
        {"9", "5"}, {"0", "1"}, {"", ""}, {"3", "3"}, {"x", "1"}};
    for (const auto& [typed, left] : cases) EXPECT_EQ(clampThreshold(typed), left) << typed;
}

// The second argument is the factor to keep when the field is left empty. Zero and unreadable text
// give 1 instead.
TEST(EditFieldRules, PulseFactorNeverZero) {
    EXPECT_EQ(pulseFactorOnLeave("0", 7.0f), 1.0f);
    EXPECT_EQ(pulseFactorOnLeave("abc", 7.0f), 1.0f);
    EXPECT_EQ(pulseFactorOnLeave("", 7.0f), 7.0f);
    EXPECT_EQ(pulseFactorOnLeave("2.5", 7.0f), 2.5f);
}

// Codes 8, 3, 22 and 13 are the control characters of Backspace, Ctrl+C, Ctrl+V and Enter. The
// decimal filter refuses Ctrl+V and the comma; the threshold filter lets copy and paste through
// but no decimal point.
TEST(EditFieldRules, KeyFilters) {
    for (char32_t k : {U'0', U'9', U'.', char32_t{8}}) EXPECT_TRUE(acceptsDecimalKey(k)) << int(k);
    for (char32_t k : {U'a', U',', U'-', U' ', char32_t{22}})
        EXPECT_FALSE(acceptsDecimalKey(k)) << int(k);
    for (char32_t k : {U'5', char32_t{8}, char32_t{3}, char32_t{22}})
        EXPECT_TRUE(acceptsThresholdKey(k)) << int(k);
    for (char32_t k : {U'.', U'x', char32_t{13}}) EXPECT_FALSE(acceptsThresholdKey(k)) << int(k);
}

// ShiftTimes holds start, end and duration in minutes. From 22:00 to 06:00 gives 360 - 1320 =
// -960, and adding 1440 makes 480, eight hours.
TEST(ShiftEditor, StartEndAndDurationHangTogether) {
    const int h = 60;
    EXPECT_EQ(withShiftBoundChanged({22 * h, 6 * h, 0}).ShiftTime, 8 * h);  // over midnight
    EXPECT_EQ(withShiftBoundChanged({8 * h, 20 * h, 0}).ShiftTime, 12 * h);
    const ShiftTimes whole = withShiftBoundChanged({8 * h, 8 * h, 0});
    EXPECT_EQ(whole.ShiftTime, 24 * h);
    EXPECT_EQ(shiftDurationRegister(whole), 0);  // a whole day is stored as 0
    EXPECT_EQ(shiftStartRegister(whole), 480);
    // The end is start plus duration, wrapped at midnight: 1320 + 240 = 1560, less 1440 is 120, or
    // 02:00.
    EXPECT_EQ(withShiftDurationChanged({22 * h, 0, 4 * h}).ShiftEnd, 2 * h);
    EXPECT_EQ(shiftFromRegisters(1320, 240), (ShiftTimes{22 * h, 2 * h, 4 * h}));
}

TEST(DependentControls, FuelOrderShowsDampingOnlyForMeteredDispensing) {
    EXPECT_EQ(fuelOrderDependents(5), (FuelOrderDependents{true, false}));
    for (auto entry : {std::optional<int>(0), std::optional<int>(4), std::optional<int>()})
        EXPECT_EQ(fuelOrderDependents(entry), (FuelOrderDependents{false, true}));
}

// Types 52 and 72 set the first flag with format 1, and 71 does not. Types 53 and 64 set the
// second in each row here, but the third only with formats 1 and 2.
TEST(DependentControls, CardFormatSwitches) {
    const struct {
        std::uint8_t type;
        int format;
        CardFormatDependents expected;
    } cases[] = {
        {52, 1, {true, false, false}}, {63, 2, {false, false, false}},
        {72, 1, {true, false, false}}, {71, 1, {false, false, false}},
        {53, 1, {false, true, true}},  {64, 2, {false, true, true}},
        {53, 0, {false, true, false}}, {64, 4, {false, true, false}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cardFormatDependents(c.type, c.format), c.expected)
            << int{c.type} << "/" << c.format;
}

}  // namespace
}  // namespace zr::config
