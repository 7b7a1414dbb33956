// What a device did not take of a configuration write: the differing fields of the block
// meant and the block read back, named as the settings page shows them, and the log lines
// that carry the names.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/config/ConfigDifferences.h"
#include "support/LanguageScope.h"

namespace zr::config {
namespace {

using test::LanguageScope;

// Reduces the differences to control names, which stay the same in both languages, so a test can
// check the order of fields apart from their wording.
std::vector<std::string> controls(const std::vector<ConfigFieldDifference>& d) {
    std::vector<std::string> out;
    for (const auto& f : d) out.push_back(f.control);
    return out;
}
std::vector<std::string> captions(const std::vector<ConfigFieldDifference>& d) {
    std::vector<std::string> out;
    for (const auto& f : d) out.push_back(f.caption);
    return out;
}

// Counts UTF-8 characters by skipping continuation bytes, whose top two bits are 10. A Cyrillic
// letter has two bytes and counts once, so the limit in the log test is measured in characters.
std::size_t characters(const std::string& utf8) {
    std::size_t n = 0;
    for (const char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// The comparison works on the decoded fields and not on the encoded block. That is why the 1-Wire
// flag is reported here although a fuel block could not carry it.
TEST(ConfigDifferences, FuelFieldsAreNamedInRegisterOrderInTheLanguageOfTheRun) {
    FuelConfig meant;
    meant.fuelOrder = 5;
    meant.port.address = 0xD3;
    meant.cards.oneWireOutput = true;  // a bit the fuel controllers' block does not have
    meant.timeOffset = 3;
    meant.shiftDuration = 600;
    meant.conversionFactor = 250.5f;
    meant.valveCutoff = 0.75f;
    FuelConfig held = meant;
    held.fuelOrder = 0;
    held.port.address = 0xD0;
    held.cards.oneWireOutput = false;
    held.timeOffset = 0;
    held.shiftDuration = 720;
    held.conversionFactor = 1.0f;
    held.valveCutoff = 1.0f;

    const auto d = differingFields(meant, held);
    EXPECT_EQ(controls(d),
              (std::vector<std::string>{"cbDevMode", "edModBusAddrCR", "cbOneWireEn", "cbTimeZone",
                                        "ShiftTime", "edCoeff_I_L", "edLitrsKlapan"}));
    {
        // The captions follow the language in force when the fields are compared, so the
        // comparison is repeated inside each scope instead of reusing the earlier result.
        LanguageScope english(app::Language::English);
        EXPECT_EQ(
            captions(differingFields(meant, held)),
            (std::vector<std::string>{"Fuel dispensing mode", "Address (hex)", "Output via 1-Wire",
                                      "Device time: time zone", "Shift: duration",
                                      "Conversion factor, imp/L", "Valve cutoff, L"}));
    }
    {
        LanguageScope russian(app::Language::Russian);
        EXPECT_EQ(
            captions(differingFields(meant, held)),
            (std::vector<std::string>{"Порядок выдачи топлива", "Адрес (hex)", "Выдача в 1-Wire",
                                      "Установка времени: часовой пояс", "Смена: продолжительность",
                                      "Коэффициент пересчета, имп/л", "Отсечка клапана, л"}));
    }
    EXPECT_TRUE(differingFields(meant, meant).empty());
}

// The caption of an output value depends on the mode meant for that output. Value 1 under mode 1
// is a pulse duration and value 2 under mode 7 a latch delay, while value 2 under mode 1 gets the
// plain name Value 2.
TEST(ConfigDifferences, ReaderValuesAreNamedByTheirOutputAndTheModeMeant) {
    LanguageScope english(app::Language::English);
    ReaderConfig meant;
    meant.mode = {1, 7};  // a pulse on OC1, ignition monitoring on OC2
    meant.inverted = {false, true};
    meant.value1 = {300, 5};
    meant.value2 = {0, 20};
    meant.cards.legacy = true;
    ReaderConfig held = meant;
    held.inverted[1] = false;
    held.value1 = {0, 5};
    held.value2 = {7, 0};
    held.cards.legacy = false;
    const auto d = differingFields(meant, held);
    EXPECT_EQ(captions(d), (std::vector<std::string>{
                               "Invert OC2", "Legacy VEDA format", "OC1 output: Pulse duration, ms",
                               "OC1 output: Value 2", "OC2 output: Card latch delay, sec."}));
    EXPECT_EQ(controls(d), (std::vector<std::string>{"cbOK2", "cbLegacy", "teValue_1_OK1",
                                                     "teValue_2_OK1", "teValue_2_OK2"}));
    held = meant;
    // A changed mode yields a single entry. The values of that output are equal on both sides, so
    // they are not reported merely because their meaning depends on the mode.
    held.mode[0] = 0;
    EXPECT_EQ(captions(differingFields(meant, held)),
              std::vector<std::string>{"OC1 output: Operating mode"});
}

// Floats are compared by their bits, as the device stores them. An ordinary == would report a NaN
// that came back unchanged and would miss 0.0f against -0.0f, which differ in the sign bit.
TEST(ConfigDifferences, NumbersAreComparedAsStoredAndBlocksOfTwoFamiliesInEveryField) {
    FuelConfig meant;
    meant.conversionFactor = std::numeric_limits<float>::quiet_NaN();
    FuelConfig held = meant;
    // The same bits came back: taken, though NaN is no number equal to itself.
    EXPECT_TRUE(differingFields(meant, held).empty());
    meant.conversionFactor = 0.0f;
    held.conversionFactor = -0.0f;
    EXPECT_EQ(controls(differingFields(meant, held)), std::vector<std::string>{"edCoeff_I_L"});

    // Two families have no common block, so default configurations already give 28 entries. The
    // first and last are both fuel fields, which shows that the reader's fields are not simply
    // appended after the fuel ones.
    const auto all = differingFields(FuelConfig{}, ReaderConfig{});
    EXPECT_EQ(all.size(), 28u);
    EXPECT_EQ(all.front().control, "cbDevMode");
    EXPECT_EQ(all.back().control, "edLitrsKlapan");
}

// Names are packed into lines until the next one would not fit, and each line repeats the heading
// so that it can be understood alone.
TEST(ConfigDifferences, NotTakenLinesCarryEveryNameWholeWithinTheLogsLineLength) {
    LanguageScope russian(app::Language::Russian);
    FuelConfig meant;
    FuelConfig held;
    // Each value set here must differ from its default in FuelConfig, or the count of ten below
    // fails.
    held.fuelOrder = 1;
    held.accounting = 1;
    held.valveMode = 1;
    held.damping = 1;
    held.periodOff = 1;
    held.periodEnable = 1;
    held.periodDriver = 1;
    held.threshold = 2;
    held.conversionFactor = 2.0f;
    held.valveCutoff = 2.0f;
    const auto fields = differingFields(meant, held);
    ASSERT_EQ(fields.size(), 10u);
    const auto lines = notTakenLines(fields);
    ASSERT_GE(lines.size(), 3u);
    std::string all;
    for (const auto& line : lines) {
        EXPECT_LE(characters(line), 127u) << line;
        EXPECT_TRUE(line.starts_with("Конфигурация - не принято прибором: ")) << line;
        // The line break between lines matters to the search below: a caption split over two lines
        // would not be found, so finding it proves that it stayed whole.
        all += line + "\n";
    }
    for (const auto& f : fields) EXPECT_NE(all.find(f.caption), std::string::npos) << f.caption;
    // This line has 121 characters. A separator would leave four of the 127, too few for the next
    // caption, so it moves to the next line. Counted in bytes, the Cyrillic text would already be
    // over the limit.
    EXPECT_EQ(lines.front(),
              "Конфигурация - не принято прибором: Порядок выдачи топлива; Режим учета отпущенного "
              "топлива; Режим работы клапана отсечки");

    // The shorter English captions let four names fit into the first line. Both the comparison and
    // the line building run again here, so heading and captions are in the same language.
    LanguageScope english(app::Language::English);
    EXPECT_EQ(notTakenLines(differingFields(meant, held)).front(),
              "Configuration: not taken by the device: Fuel dispensing mode; Fuel accounting mode; "
              "Shutoff valve mode; Valve damping, ms");
    // Without differences there is no line at all, not even a bare heading.
    EXPECT_TRUE(notTakenLines({}).empty());
}

}  // namespace
}  // namespace zr::config
