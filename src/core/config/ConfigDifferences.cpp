/*
 * Compares the configuration meant for a device with the one read back and words the differences
 * for the log. differingFields picks the device family and passes one Comparison through the
 * compare functions, which add to it in the order of their calls. Port and card settings are
 * compared by the same code for both families. Each result holds a control name, a caption and the
 * shown values; notTakenLines then packs the captions into lines of limited length.
 */
#include "core/config/ConfigDifferences.h"

#include <bit>
#include <cstdio>
#include <span>
#include <type_traits>

#include "core/app/CaptionTable.h"
#include "core/app/Language.h"
#include "core/config/ConfigLists.h"
#include "core/config/OutputModes.h"
#include "core/config/TextFields.h"

namespace zr::config {

namespace {

using app::tr2;
using Differences = std::vector<ConfigFieldDifference>;

// The caption the window's caption pass gives `object`, in the language of the run.
std::string pageCaption(std::string_view object) {
    // Only entries of kind Text are considered and the first match wins. An object without an
    // entry is shown by its own name, so a difference still gets some caption.
    for (const app::CaptionEntry& e : app::captionEntries())
        if (e.kind == app::CaptionKind::Text && object == e.object) return e.text.text();
    return std::string(object);
}

// A caption inside its group: "OC1 output: Operating mode".
std::string inGroup(std::string_view group, const std::string& caption) {
    return pageCaption(group) + ": " + caption;
}

std::string listText(std::span<const TextPair> items, unsigned value) {
    // A value beyond the list is shown as a number, so it can still be reported: with three
    // entries, value 5 gives "5".
    return value < items.size() ? items[value].text() : std::to_string(value);
}

std::string checkText(bool on) {
    return on ? tr2("да", "yes") : tr2("нет", "no");
}

// A value in full, for two values the page would show alike.
template <class T>
std::string exactText(T value) {
    if constexpr (std::is_floating_point_v<T>) {
        char text[32];
        // Nine significant digits are enough to tell any two different finite floats apart.
        std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
        return text;
    } else {
        // The unary plus promotes small integer types and bool to int, so they print as numbers.
        return std::to_string(+value);
    }
}

// Floats are compared by their bits. A NaN thus equals a NaN with the same bits, where == would
// report a difference each time, and 0.0 differs from -0.0.
template <class T>
bool same(T a, T b) {
    if constexpr (std::is_same_v<T, float>)
        return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
    else
        return a == b;
}

// Collects the differing fields with their shown values; with `everyField` it takes
// every field it is shown, and without `readKnown` the read block has none of them.
class Comparison {
  public:
    Comparison(bool everyField, bool readKnown) : everyField_(everyField), readKnown_(readKnown) {}

    // Decides on the raw values, not on their shown texts, so a difference hidden by rounding is
    // still found. `show` is called for the read value only when that value is known; otherwise
    // its text stays empty.
    template <class T, class Show>
    void field(const char* control, std::string caption, T meant, T read, Show show) {
        const bool differs = !same(meant, read);
        if (!differs && !everyField_) return;
        ConfigFieldDifference d{control, std::move(caption), show(meant),
                                readKnown_ ? show(read) : std::string()};
        // If `show` gave "1" for both 1.0 and the next float up, the texts would become "1 (1)"
        // and "1 (1.00000012)".
        if (differs && readKnown_ && d.meantValue == d.readValue) {
            d.meantValue += " (" + exactText(meant) + ")";
            d.readValue += " (" + exactText(read) + ")";
        }
        fields.push_back(std::move(d));
    }
    Differences fields;

  private:
    bool everyField_;
    bool readKnown_;
};

auto listOf(std::span<const TextPair> items) {
    // The capture copies the span, not the entries, so the table behind it must outlive the
    // returned function.
    return [items](unsigned v) { return listText(items, v); };
}
const auto kCheck = [](bool on) { return checkText(on); };
const auto kNumber = [](auto v) { return std::to_string(+v); };

// The first argument names the control that holds the value, and pageCaption takes the label that
// describes it. These names are plain strings which the compiler cannot check: a mistyped label
// would appear in the log as it stands.
void comparePort(Comparison& out, const InterfaceWord& a, const InterfaceWord& b) {
    out.field("edModBusAddrCR", pageCaption("Label5"), a.address, b.address,
              [](std::uint8_t v) { return addressText(v); });
    out.field("cbModBusSpeed", pageCaption("Label6"), a.speed, b.speed,
              listOf(deviceSpeedItems()));
    out.field("cbFormatModbus", pageCaption("Label16"), a.format, b.format,
              listOf(deviceFormatItems()));
}

void compareCards(Comparison& out, const CardReading& a, const CardReading& b) {
    // A check box carries its own caption, so the same name serves twice; lists take theirs from a
    // label or group.
    out.field("cbE_Marine", pageCaption("cbE_Marine"), a.emMarine, b.emMarine, kCheck);
    out.field("cbHID", pageCaption("cbHID"), a.hid, b.hid, kCheck);
    out.field("cbNFC", pageCaption("cbNFC"), a.nfc, b.nfc, kCheck);
    out.field("cbWiegandList", pageCaption("gbWiegand"), a.wiegand, b.wiegand,
              listOf(wiegandItems()));
    // The raw format values are compared, but shownCardFormat picks the list entry. Should two raw
    // values share an entry, field() adds the raw numbers.
    out.field("cbCardFormat", pageCaption("Label3"), a.cardFormat, b.cardFormat,
              [](std::uint8_t v) {
                  return listText(cardFormatItems(), static_cast<unsigned>(shownCardFormat(v)));
              });
    out.field("cbErrCard", pageCaption("Label14"), a.holdReliability, b.holdReliability,
              listOf(holdReliabilityItems()));
    out.field("cbOneWireEn", pageCaption("cbOneWireEn"), a.oneWireOutput, b.oneWireOutput,
                  kCheck);
    out.field("cbEnableAck", pageCaption("cbEnableAck"), a.enableAck, b.enableAck, kCheck);
    out.field("cbInverse", pageCaption("cbInverse"), a.inverseByteOrder, b.inverseByteOrder,
                  kCheck);
    out.field("cbLegacy", pageCaption("cbLegacy"), a.legacy, b.legacy, kCheck);
    out.field("cbOldVRFC", pageCaption("cbOldVRFC"), a.oldVrfc, b.oldVrfc, kCheck);
    out.field("cbDoubleRead", pageCaption("cbDoubleRead"), a.doubleRead, b.doubleRead, kCheck);
}

void compareFuel(Comparison& out, const FuelConfig& a, const FuelConfig& b) {
    out.field("cbDevMode", pageCaption("Label7"), a.fuelOrder, b.fuelOrder,
              listOf(fuelOrderItems()));
    out.field("cbTRK_USS", pageCaption("Label1"), a.accounting, b.accounting,
              listOf(accountingItems()));
    out.field("cbKlapan_Mode", pageCaption("lbModeKlapan"), a.valveMode, b.valveMode,
              listOf(valveModeItems()));
    out.field("cbDamp", pageCaption("LabDamp"), a.damping, b.damping, listOf(dampingItems()));
    comparePort(out, a.port, b.port);
    compareCards(out, a.cards, b.cards);
    out.field("edPeriod_Off", pageCaption("Label4"), a.periodOff, b.periodOff, kNumber);
    out.field("edPeriod_Enable", pageCaption("Label21"), a.periodEnable, b.periodEnable, kNumber);
    out.field("edEnPerDriver", pageCaption("Label2"), a.periodDriver, b.periodDriver, kNumber);
    out.field("edLevel_beg", pageCaption("Label13"), a.threshold, b.threshold, kNumber);
    // The stored offset in hours becomes a list index by adding the entry of GMT. An offset that
    // falls outside the list is shown as its number of hours.
    out.field("cbTimeZone", inGroup("gbSetTime", tr2("часовой пояс", "time zone")), a.timeOffset,
              b.timeOffset, [](std::int16_t hours) {
                  const int entry = hours + kTimeZoneEntryOfGmt;
                  return entry >= 0 && entry < kTimeZoneCount ? timeZoneItem(entry)
                                                              : std::to_string(hours);
              });
    // Start and duration are both in minutes, so one formatter serves both.
    const auto time = [](std::uint16_t minutes) { return timeOfDayText(minutes); };
    out.field("ShiftBegin", inGroup("agbShift", tr2("начало", "start")), a.shiftStart,
              b.shiftStart, time);
    out.field("ShiftTime", inGroup("agbShift", tr2("продолжительность", "duration")),
              a.shiftDuration, b.shiftDuration, time);
    // The two float settings are matched bit for bit; the formatters only affect how a difference
    // is worded.
    out.field("edCoeff_I_L", pageCaption("Label22"), a.conversionFactor, b.conversionFactor,
              [](float v) { return conversionFactorText(v); });
    out.field("edLitrsKlapan", pageCaption("lbLitrsKlapan"), a.valveCutoff, b.valveCutoff,
              [](float v) { return valveCutoffText(v); });
}

// A value of an output is named as its label shows it in the mode meant.
std::string outputValueCaption(int output, int mode, int value) {
    // The labels depend on the output's mode. Where the mode gives a value no label, the general
    // "Value 1" or "Value 2" stands in.
    const OutputValueLabels labels = outputValueLabels(mode);
    const auto& label = value == 1 ? labels.value1 : labels.value2;
    const std::string text = label        ? label->text()
                             : value == 1 ? tr2("Значение 1", "Value 1")
                                          : tr2("Значение 2", "Value 2");
    // The group name is needed because both outputs can have the same label in the same mode.
    return inGroup(output == 0 ? "gbOK1" : "gbOK2", text);
}

void compareReader(Comparison& out, const ReaderConfig& a, const ReaderConfig& b) {
    // These tables are parallel to the arrays in ReaderConfig: index 0 is the first output and
    // index 1 the second. A new entry must keep that order in each of them.
    static constexpr const char* kModes[] = {"cbModeOK1", "cbModeOK2"};
    static constexpr const char* kInversions[] = {"cbOK1", "cbOK2"};
    static constexpr const char* kGroups[] = {"gbOK1", "gbOK2"};
    static constexpr const char* kValues1[] = {"teValue_1_OK1", "teValue_1_OK2"};
    static constexpr const char* kValues2[] = {"teValue_2_OK1", "teValue_2_OK2"};
    for (std::size_t i = 0; i < 2; ++i)
        out.field(kModes[i], inGroup(kGroups[i], pageCaption(i == 0 ? "Label25" : "Label26")),
                  a.mode[i], b.mode[i], listOf(outputModeNames()));
    // A separate loop, so that both modes are listed before both inversions.
    for (std::size_t i = 0; i < 2; ++i)
        out.field(kInversions[i], pageCaption(kInversions[i]), a.inverted[i], b.inverted[i],
                  kCheck);
    comparePort(out, a.port, b.port);
    compareCards(out, a.cards, b.cards);
    // Registers 0035..0038 hold value 1 of both outputs, then value 2 of both.
    for (std::size_t i = 0; i < 2; ++i)
        out.field(kValues1[i], outputValueCaption(static_cast<int>(i), a.mode[i], 1),
                  a.value1[i], b.value1[i], kNumber);
    // The caption follows the mode meant even when the mode read differs, so both values stand
    // under one label.
    for (std::size_t i = 0; i < 2; ++i)
        out.field(kValues2[i], outputValueCaption(static_cast<int>(i), a.mode[i], 2),
                  a.value2[i], b.value2[i], kNumber);
}

std::size_t characters(std::string_view utf8) {
    std::size_t n = 0;
    // Counts the bytes that start a UTF-8 character: "нет" has six bytes and counts as 3. Counting
    // bytes would break Russian lines at about half the allowed length.
    for (const char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

Differences differingFields(const DeviceConfig& meant, const DeviceConfig& read) {
    // Nothing of a block of the other family stands for what was meant: then every field
    // of `meant` is named.
    const bool otherFamily = meant.index() != read.index();
    // The flags are opposites: with the same family only differences are listed, with both values;
    // with another family each field is listed and the read value stays empty.
    Comparison out(otherFamily, !otherFamily);
    if (const auto* a = std::get_if<FuelConfig>(&meant)) {
        const auto* b = std::get_if<FuelConfig>(&read);
        compareFuel(out, *a, b ? *b : *a);
    } else {
        const auto& r = std::get<ReaderConfig>(meant);
        const auto* b = std::get_if<ReaderConfig>(&read);
        compareReader(out, r, b ? *b : r);
    }
    return out.fields;
}

std::vector<std::string> notTakenLines(const std::vector<ConfigFieldDifference>& fields,
                                       std::size_t maxCharacters) {
    const std::string prefix =
        tr2("Конфигурация - не принято прибором: ", "Configuration: not taken by the device: ");
    std::vector<std::string> lines;
    std::string line;
    for (const ConfigFieldDifference& f : fields) {
        // The 2 is the length of "; ". With a limit of 60, a line of 50 characters and a caption
        // of 9 make 61, so the caption starts a new line. The prefix counts towards the length.
        // The first caption on a line is not checked, so a long one can exceed the limit but is
        // never cut.
        if (!line.empty() && characters(line) + 2 + characters(f.caption) > maxCharacters) {
            lines.push_back(line);
            line.clear();
        }
        // An empty line means a new one is starting, so each line repeats the prefix and can be
        // understood alone in the log.
        line += line.empty() ? prefix + f.caption : "; " + f.caption;
    }
    // Adds the last line, which the loop leaves open; without fields there is none, and the result
    // is empty.
    if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace zr::config
