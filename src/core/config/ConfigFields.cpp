/*
 * Gives text access to a configuration block through one table of rows per device family, each row
 * holding a name, a function that prints the field and one that parses and stores it. Printing
 * walks the family's table in order, while an assignment is split at its equals sign and handed to
 * the row of that name. The checks before a device is asked run the same setters on throwaway
 * blocks, so both paths share one set of limits. The tables are built on first use and then shared
 * unchanged by all callers.
 */
#include "core/config/ConfigFields.h"

#include <functional>

#include "core/config/ConfigLists.h"
#include "core/config/EditFieldRules.h"
#include "core/config/OutputModes.h"
#include "core/config/ShiftEditor.h"
#include "core/config/TextFields.h"

namespace zr::config {

namespace {


// One row of a family's table. `set` returns false before it touches the block when the text is
// unusable, so a refused assignment leaves the old value in place.
template <class C>
struct Field {
    std::string name;
    std::function<std::string(const C&)> show;
    std::function<bool(C&, std::string_view)> set;
};

// A whole number in min..max; `at` gives the member.
template <class C, class F>
Field<C> number(std::string name, F at, long min, long max) {
    // `at` takes a non-const block so that one accessor serves both printing and storing. The cast
    // is sound only as long as `at` does nothing but return a reference to the member.
    return {std::move(name), [at](const C& c) { return std::to_string(at(const_cast<C&>(c))); },
            [at, min, max](C& c, std::string_view text) {
                const auto v = parseDecimalInt(text);
                if (!v || *v < min || *v > max) return false;
                // The cast narrows to the member's own type and loses nothing only because the
                // range was checked above, so min..max must fit that type.
                at(c) = static_cast<std::remove_reference_t<decltype(at(c))>>(*v);
                return true;
            }};
}

template <class C, class F>
Field<C> entry(std::string name, F at, std::size_t count) {
    // The last valid entry is count - 1: the six fuel orders accept 0 to 5 and refuse 6. A count
    // of 0 would refuse every value.
    return number<C>(std::move(name), at, 0, static_cast<long>(count) - 1);
}

template <class C, class F>
Field<C> check(std::string name, F at) {
    return {std::move(name),
            [at](const C& c) { return std::string(at(const_cast<C&>(c)) ? "1" : "0"); },
            [at](C& c, std::string_view text) {
                // Only the exact texts "0" and "1" pass; "01", "yes" or an empty value is refused.
                if (text != "0" && text != "1") return false;
                at(c) = text == "1";
                return true;
            }};
}

// `decimals` shapes only the printed text. The setter neither rounds to it nor checks a range; it
// keeps the parsed number at float precision.
template <class C, class F>
Field<C> decimal(std::string name, F at, int decimals) {
    return {std::move(name),
            [at, decimals](const C& c) { return fixedText(at(const_cast<C&>(c)), decimals); },
            [at](C& c, std::string_view text) {
                const auto v = parseDecimal(text);
                if (!v) return false;
                at(c) = static_cast<float>(*v);
                return true;
            }};
}

template <class C, class F>
Field<C> timeOfDay(std::string name, F at) {
    return {std::move(name), [at](const C& c) { return timeOfDayText(at(const_cast<C&>(c))); },
            [at](C& c, std::string_view text) {
                const auto v = minutesFromText(text);
                if (!v) return false;
                // The minute count is wrapped into one day, so a count equal to kMinutesPerDay is
                // stored as 0.
                at(c) = static_cast<std::uint16_t>(*v % kMinutesPerDay);
                return true;
            }};
}

template <class C>
Field<C> address() {
    return {"ModBusAddrCR", [](const C& c) { return addressText(c.port.address); },
            [](C& c, std::string_view text) {
                const auto v = addressFromText(text, 0);
                // The length test demands the leading zero: "05" can pass, "5" cannot, whatever
                // the parser makes of it.
                if (text.size() != 2 || !v) return false;
                c.port.address = *v;
                return true;
            }};
}

// The rows both families share, after their own first rows.
template <class C>
void addPortAndCards(std::vector<Field<C>>& f, bool fuel) {
    // `fuel` is a run-time flag, so the branches below compile for both families and both blocks
    // must have all the card members named here. The flag decides only which rows exist, and it
    // has to agree with C.
    f.push_back(address<C>());
    f.push_back(entry<C>(
        "ModBusSpeed", [](C & c) -> auto& { return c.port.speed; }, deviceSpeedItems().size()));
    f.push_back(entry<C>(
        "FormatModbus", [](C & c) -> auto& { return c.port.format; }, deviceFormatItems().size()));
    f.push_back(check<C>(
        "E_Marine", [](C & c) -> auto& { return c.cards.emMarine; }));
    f.push_back(check<C>(
        "HID", [](C & c) -> auto& { return c.cards.hid; }));
    f.push_back(check<C>(
        "NFC", [](C & c) -> auto& { return c.cards.nfc; }));
    f.push_back(entry<C>(
        "WiegandList", [](C & c) -> auto& { return c.cards.wiegand; }, wiegandItems().size()));
    f.push_back(entry<C>(
        "CardFormat", [](C & c) -> auto& { return c.cards.cardFormat; }, kCardFormatCount));
    f.push_back(entry<C>(
        "ErrCard", [](C & c) -> auto& { return c.cards.holdReliability; },
        holdReliabilityItems().size()));
    // Without a row the name is unknown to the fuel family, and assigning it there ends in the "no
    // field" error.
    if (!fuel)
        f.push_back(check<C>(
            "OneWireEn", [](C & c) -> auto& { return c.cards.oneWireOutput; }));
    f.push_back(check<C>(
        "EnableAck", [](C & c) -> auto& { return c.cards.enableAck; }));
    if (fuel) {
        f.push_back(check<C>(
            "Inverse", [](C & c) -> auto& { return c.cards.inverseByteOrder; }));
        f.push_back(check<C>(
            "OldVRFC", [](C & c) -> auto& { return c.cards.oldVrfc; }));
    } else {
        f.push_back(check<C>(
            "Legacy", [](C & c) -> auto& { return c.cards.legacy; }));
    }
    f.push_back(check<C>(
        "DoubleRead", [](C & c) -> auto& { return c.cards.doubleRead; }));
}

// The rows are pushed in the order they are printed, so moving one changes the output of
// configFieldLines. The table is a local static, initialised once, and the returned reference
// stays valid until the program ends.
const std::vector<Field<FuelConfig>>& fuelFields() {
    using C = FuelConfig;
    static const std::vector<Field<C>> fields = [] {
        std::vector<Field<C>> f;
        f.push_back(entry<C>(
            "DevMode", [](C & c) -> auto& { return c.fuelOrder; }, fuelOrderItems().size()));
        f.push_back(entry<C>(
            "TRK_USS", [](C & c) -> auto& { return c.accounting; }, accountingItems().size()));
        f.push_back(entry<C>(
            "Klapan_Mode", [](C & c) -> auto& { return c.valveMode; }, valveModeItems().size()));
        f.push_back(entry<C>(
            "Damp", [](C & c) -> auto& { return c.damping; }, dampingItems().size()));
        addPortAndCards(f, true);
        // Both bounds are inclusive: 65535 is taken, and 65536 is refused instead of wrapping to
        // 0.
        f.push_back(number<C>(
            "Period_Off", [](C & c) -> auto& { return c.periodOff; }, 0, 65535));
        f.push_back(number<C>(
            "Period_Enable", [](C & c) -> auto& { return c.periodEnable; }, 0, 65535));
        f.push_back(number<C>(
            "EnPerDriver", [](C & c) -> auto& { return c.periodDriver; }, 0, 65535));
        f.push_back(number<C>(
            "Level_beg", [](C & c) -> auto& { return c.threshold; }, 0, 255));
        // This row takes the signed offset itself, not the entry number of the page's list: -3
        // here corresponds to entry 9 there (-3 + 12).
        f.push_back(number<C>(
            "TimeZone", [](C & c) -> auto& { return c.timeOffset; }, -12, 12));
        f.push_back(timeOfDay<C>(
            "ShiftBegin", [](C & c) -> auto& { return c.shiftStart; }));
        f.push_back(timeOfDay<C>(
            "ShiftTime", [](C & c) -> auto& { return c.shiftDuration; }));
        f.push_back(decimal<C>(
            "Coeff_I_L", [](C & c) -> auto& { return c.conversionFactor; }, 5));
        f.push_back(decimal<C>(
            "LitrsKlapan", [](C & c) -> auto& { return c.valveCutoff; }, 3));
        return f;
    }();
    return fields;
}

// Same scheme as the fuel table. The number ending a name is one more than the array index, so OK1
// goes to element 0 and OK2 to element 1.
const std::vector<Field<ReaderConfig>>& readerFields() {
    using C = ReaderConfig;
    static const std::vector<Field<C>> fields = [] {
        std::vector<Field<C>> f;
        f.push_back(entry<C>(
            "ModeOK1", [](C & c) -> auto& { return c.mode[0]; }, kOutputModeCount));
        f.push_back(entry<C>(
            "ModeOK2", [](C & c) -> auto& { return c.mode[1]; }, kOutputModeCount));
        f.push_back(check<C>(
            "OK1", [](C & c) -> auto& { return c.inverted[0]; }));
        f.push_back(check<C>(
            "OK2", [](C & c) -> auto& { return c.inverted[1]; }));
        addPortAndCards(f, false);
        // One inclusive limit serves both values of both outputs, whatever mode the output is in;
        // the mode is not consulted here.
        const long limit = kOutputValueLimit;
        f.push_back(number<C>(
            "Value_1_OK1", [](C & c) -> auto& { return c.value1[0]; }, 0, limit));
        f.push_back(number<C>(
            "Value_1_OK2", [](C & c) -> auto& { return c.value1[1]; }, 0, limit));
        f.push_back(number<C>(
            "Value_2_OK1", [](C & c) -> auto& { return c.value2[0]; }, 0, limit));
        f.push_back(number<C>(
            "Value_2_OK2", [](C & c) -> auto& { return c.value2[1]; }, 0, limit));
        return f;
    }();
    return fields;
}

template <class C>
std::vector<FieldLine> linesOf(const C& c, const std::vector<Field<C>>& fields) {
    std::vector<FieldLine> lines;
    for (const auto& f : fields) lines.push_back({f.name, f.show(c)});
    return lines;
}

template <class C>
bool assign(C& c, const std::vector<Field<C>>& fields, std::string_view name,
            std::string_view value, std::string& error) {
    // The first row with the exact name decides, so names must be unique within a table. `error`
    // is written only on failure and keeps its earlier content on success.
    for (const auto& f : fields) {
        if (f.name != name) continue;
        if (f.set(c, value)) return true;
        error = "bad value for " + f.name + ": " + std::string(value);
        return false;
    }
    // checkConfigField recognises an unknown name by the opening words "no field", so they must
    // not change here alone.
    error = "no field " + std::string(name) + " in this device's configuration";
    return false;
}

}  // namespace

std::vector<FieldLine> configFieldLines(const DeviceConfig& config) {
    // Anything that is not a fuel block is taken as a reader block; std::get throws if it holds
    // neither.
    if (const auto* fuel = std::get_if<FuelConfig>(&config)) return linesOf(*fuel, fuelFields());
    return linesOf(std::get<ReaderConfig>(config), readerFields());
}

bool setConfigField(DeviceConfig& config, std::string_view assignment, std::string& error) {
    // The split is at the first '=', and spaces are kept: "DevMode=3" gives "DevMode" and "3", but
    // "DevMode =3" looks for a name with a trailing space. An empty name is refused here, an empty
    // value is left to the row.
    const auto equals = assignment.find('=');
    if (equals == std::string_view::npos || equals == 0) {
        error = "expected name=value, got " + std::string(assignment);
        return false;
    }
    const auto name = assignment.substr(0, equals);
    const auto value = assignment.substr(equals + 1);
    if (auto* fuel = std::get_if<FuelConfig>(&config))
        return assign(*fuel, fuelFields(), name, value, error);
    return assign(std::get<ReaderConfig>(config), readerFields(), name, value, error);
}

bool checkConfigField(std::string_view assignment, std::string& error) {
    DeviceConfig fuel = FuelConfig{};
    DeviceConfig reader = ReaderConfig{};
    std::string readerError;
    // Each family writes its reason to its own string so that the better one can be chosen
    // afterwards. When only the reader accepts, `error` still holds the fuel family's refusal, so
    // it means something only on false.
    if (setConfigField(fuel, assignment, error) || setConfigField(reader, assignment, readerError))
        return true;
    // The reader's reason when only the reader knows the name, else the fuel controller's.
    if (error.starts_with("no field") && !readerError.starts_with("no field")) error = readerError;
    // "no field" is left only when neither table has the name, as with "Foo=1"; the text is
    // rebuilt because it spoke of a single device. A missing '=' gives another message and passes
    // through unchanged.
    if (error.starts_with("no field"))
        error = "no field " + std::string(assignment.substr(0, assignment.find('='))) +
                " in any device's configuration";
    return false;
}

std::string fieldNameOfControl(std::string_view control) {
    // Strips the whole leading run of a to z: "edCoeff_I_L" gives "Coeff_I_L", and a name entirely
    // in lower case gives an empty string.
    std::size_t i = 0;
    while (i < control.size() && control[i] >= 'a' && control[i] <= 'z') ++i;
    return std::string(control.substr(i));
}

// A shared row such as ModBusSpeed sets both flags, Damp only `fuel`, OneWireEn only `reader`, and
// an unknown name neither.
FieldFamilies familiesOfField(std::string_view name) {
    FieldFamilies f;
    for (const auto& field : fuelFields()) f.fuel = f.fuel || field.name == name;
    for (const auto& field : readerFields()) f.reader = f.reader || field.name == name;
    return f;
}

}  // namespace zr::config
