#include "core/config/ConfigDifferences.h"

#include <bit>

#include "core/app/CaptionTable.h"
#include "core/app/Language.h"
#include "core/config/OutputModes.h"

namespace zr::config {

namespace {

using app::tr2;
using Differences = std::vector<ConfigFieldDifference>;

// The caption the window's caption pass gives `object`, in the language of the run.
std::string pageCaption(std::string_view object) {
    for (const app::CaptionEntry& e : app::captionEntries())
        if (e.kind == app::CaptionKind::Text && object == e.object) return e.text.text();
    return std::string(object);
}

// A caption inside its group: "OC1 output: Operating mode".
std::string inGroup(std::string_view group, const std::string& caption) {
    return pageCaption(group) + ": " + caption;
}

// Collects the differing fields; with `everyField` it takes every field it is shown.
class Comparison {
  public:
    explicit Comparison(bool everyField = false) : everyField_(everyField) {}
    void field(bool differs, const char* control, std::string caption) {
        if (differs || everyField_) fields.push_back({control, std::move(caption)});
    }
    Differences fields;

  private:
    bool everyField_;
};

bool sameBits(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

void comparePort(Comparison& out, const InterfaceWord& a, const InterfaceWord& b) {
    out.field(a.address != b.address, "edModBusAddrCR", pageCaption("Label5"));
    out.field(a.speed != b.speed, "cbModBusSpeed", pageCaption("Label6"));
    out.field(a.format != b.format, "cbFormatModbus", pageCaption("Label16"));
}

void compareCards(Comparison& out, const CardReading& a, const CardReading& b) {
    out.field(a.emMarine != b.emMarine, "cbE_Marine", pageCaption("cbE_Marine"));
    out.field(a.hid != b.hid, "cbHID", pageCaption("cbHID"));
    out.field(a.nfc != b.nfc, "cbNFC", pageCaption("cbNFC"));
    out.field(a.wiegand != b.wiegand, "cbWiegandList", pageCaption("gbWiegand"));
    out.field(a.cardFormat != b.cardFormat, "cbCardFormat", pageCaption("Label3"));
    out.field(a.holdReliability != b.holdReliability, "cbErrCard", pageCaption("Label14"));
    out.field(a.oneWireOutput != b.oneWireOutput, "cbOneWireEn", pageCaption("cbOneWireEn"));
    out.field(a.enableAck != b.enableAck, "cbEnableAck", pageCaption("cbEnableAck"));
    out.field(a.inverseByteOrder != b.inverseByteOrder, "cbInverse", pageCaption("cbInverse"));
    out.field(a.legacy != b.legacy, "cbLegacy", pageCaption("cbLegacy"));
    out.field(a.oldVrfc != b.oldVrfc, "cbOldVRFC", pageCaption("cbOldVRFC"));
    out.field(a.doubleRead != b.doubleRead, "cbDoubleRead", pageCaption("cbDoubleRead"));
}

void compareFuel(Comparison& out, const FuelConfig& a, const FuelConfig& b) {
    out.field(a.fuelOrder != b.fuelOrder, "cbDevMode", pageCaption("Label7"));
    out.field(a.accounting != b.accounting, "cbTRK_USS", pageCaption("Label1"));
    out.field(a.valveMode != b.valveMode, "cbKlapan_Mode", pageCaption("lbModeKlapan"));
    out.field(a.damping != b.damping, "cbDamp", pageCaption("LabDamp"));
    comparePort(out, a.port, b.port);
    compareCards(out, a.cards, b.cards);
    out.field(a.periodOff != b.periodOff, "edPeriod_Off", pageCaption("Label4"));
    out.field(a.periodEnable != b.periodEnable, "edPeriod_Enable", pageCaption("Label21"));
    out.field(a.periodDriver != b.periodDriver, "edEnPerDriver", pageCaption("Label2"));
    out.field(a.threshold != b.threshold, "edLevel_beg", pageCaption("Label13"));
    out.field(a.timeOffset != b.timeOffset, "cbTimeZone",
              inGroup("gbSetTime", tr2("часовой пояс", "time zone")));
    out.field(a.shiftStart != b.shiftStart, "ShiftBegin",
              inGroup("agbShift", tr2("начало", "start")));
    out.field(a.shiftDuration != b.shiftDuration, "ShiftTime",
              inGroup("agbShift", tr2("продолжительность", "duration")));
    out.field(!sameBits(a.conversionFactor, b.conversionFactor), "edCoeff_I_L",
              pageCaption("Label22"));
    out.field(!sameBits(a.valveCutoff, b.valveCutoff), "edLitrsKlapan",
              pageCaption("lbLitrsKlapan"));
}

// A value of an output is named as its label shows it in the mode meant.
std::string outputValueCaption(int output, int mode, int value) {
    const OutputValueLabels labels = outputValueLabels(mode);
    const auto& label = value == 1 ? labels.value1 : labels.value2;
    const std::string text = label        ? label->text()
                             : value == 1 ? tr2("Значение 1", "Value 1")
                                          : tr2("Значение 2", "Value 2");
    return inGroup(output == 0 ? "gbOK1" : "gbOK2", text);
}

void compareReader(Comparison& out, const ReaderConfig& a, const ReaderConfig& b) {
    static constexpr const char* kModes[] = {"cbModeOK1", "cbModeOK2"};
    static constexpr const char* kInversions[] = {"cbOK1", "cbOK2"};
    static constexpr const char* kGroups[] = {"gbOK1", "gbOK2"};
    static constexpr const char* kValues1[] = {"teValue_1_OK1", "teValue_1_OK2"};
    static constexpr const char* kValues2[] = {"teValue_2_OK1", "teValue_2_OK2"};
    for (std::size_t i = 0; i < 2; ++i)
        out.field(a.mode[i] != b.mode[i], kModes[i],
                  inGroup(kGroups[i], pageCaption(i == 0 ? "Label25" : "Label26")));
    for (std::size_t i = 0; i < 2; ++i)
        out.field(a.inverted[i] != b.inverted[i], kInversions[i], pageCaption(kInversions[i]));
    comparePort(out, a.port, b.port);
    compareCards(out, a.cards, b.cards);
    // Registers 0035..0038 hold value 1 of both outputs, then value 2 of both.
    for (std::size_t i = 0; i < 2; ++i)
        out.field(a.value1[i] != b.value1[i], kValues1[i],
                  outputValueCaption(static_cast<int>(i), a.mode[i], 1));
    for (std::size_t i = 0; i < 2; ++i)
        out.field(a.value2[i] != b.value2[i], kValues2[i],
                  outputValueCaption(static_cast<int>(i), a.mode[i], 2));
}

std::size_t characters(std::string_view utf8) {
    std::size_t n = 0;
    for (const char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

Differences differingFields(const DeviceConfig& meant, const DeviceConfig& read) {
    // Nothing of a block of the other family stands for what was meant: then every field
    // of `meant` is named.
    Comparison out(meant.index() != read.index());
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
        if (!line.empty() && characters(line) + 2 + characters(f.caption) > maxCharacters) {
            lines.push_back(line);
            line.clear();
        }
        line += line.empty() ? prefix + f.caption : "; " + f.caption;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace zr::config
