/*
 * Keeps the control states of the two outputs consistent when a mode or an inversion changes,
 * working on plain values without touching a window. A user's pick enters through
 * outputModeChosen, which turns it down while the other output is on mode 17 and otherwise hands
 * over to rebuildOutputEditor to arrange fields, labels and the other output. State comes in by
 * value and goes back changed, so a caller has to apply the returned state even when a warning
 * comes with it.
 */
#include "core/config/OutputEditor.h"

#include "core/app/Language.h"
#include "core/config/OutputModes.h"

namespace zr::config {

namespace {

using app::tr2;

bool isIgnition(const std::optional<int>& mode) {
    return mode && usesIgnitionInput(*mode);
}
bool isWiegand(const std::optional<int>& mode) {
    return mode == kModeWiegand;
}

// An image byte can hold a number beyond the list, such as 20; it becomes "no selection" instead
// of a bad index.
std::optional<int> listEntry(int mode) {
    if (mode < 0 || mode >= kOutputModeCount) return std::nullopt;
    return mode;
}

void hideValues(OutputControls& o) {
    o.value1Shown = false;
    o.value2Shown = false;
}

void showValuesFor(OutputControls& o, int mode) {
    const OutputValueLabels labels = outputValueLabels(mode);
    o.value1Shown = labels.value1.has_value();
    o.value2Shown = labels.value2.has_value();
    if (labels.value1) o.value1Label = labels.value1->text();
    if (labels.value2) o.value2Label = labels.value2->text();
}

WarningBox warning(const char* ru, const char* en) {
    return {tr2(ru, en), tr2("Внимание !!!", "Warning")};
}

}  // namespace

OutputsOutcome rebuildOutputEditor(OutputsState state, int x, const ImageModes& image) {
    OutputControls& out = state[static_cast<std::size_t>(x)];
    OutputControls& other = state[static_cast<std::size_t>(1 - x)];
    // Undoes the disabling that an earlier mode 17 left behind. It stands before the early return
    // so that an output without a listed mode frees its neighbour too.
    other.groupEnabled = true;
    if (!out.mode || *out.mode >= kOutputModeCount) return {state, std::nullopt};

    const int mode = *out.mode;
    switch (outputValuesOf(mode)) {
        case OutputValues::PulseLength:
        case OutputValues::ReleaseDelay:
            showValuesFor(out, mode);
            break;
        case OutputValues::IgnitionDelays:
            if (isIgnition(other.mode)) {
                // The state already holds the refused choice, so the mode to go back to has to
                // come from the image.
                out.mode = listEntry(image[static_cast<std::size_t>(x)]);
                hideValues(out);
                return {state, warning("Вход зажигания уже используется",
                                       "Ignition input is already in use")};
            }
            showValuesFor(out, mode);
            break;
        case OutputValues::WiegandFormat:
            // Met when the rebuild is called directly, since outputModeChosen stops this case
            // earlier. Nothing but the other group's enabled flag has been set by then.
            if (isWiegand(other.mode))
                return {state, warning("WIEGAND уже используется", "WIEGAND is already in use")};
            showValuesFor(out, mode);
            other.mode = kModeOff;
            other.inverted = out.inverted;
            hideValues(other);
            other.groupEnabled = false;
            break;
        case OutputValues::None:
            hideValues(out);
            break;
    }
    return {state, std::nullopt};
}

OutputsOutcome outputModeChosen(OutputsState state, int x, const ImageModes& image) {
    OutputControls& out = state[static_cast<std::size_t>(x)];
    const OutputControls& other = state[static_cast<std::size_t>(1 - x)];
    if (isWiegand(other.mode)) {
        // The refused output goes to mode 0, not to its image mode, because the Wiegand output
        // holds it.
        out.mode = kModeOff;
        out.inverted = other.inverted;
        // This warning has no English text of its own.
        return {state, WarningBox{"Выход занят под WIEGAND", "Внимание !!!"}};
    }
    return rebuildOutputEditor(state, x, image);
}

OutputsState inversionClicked(OutputsState state, int x) {
    const OutputControls& out = state[static_cast<std::size_t>(x)];
    if (isWiegand(out.mode)) state[static_cast<std::size_t>(1 - x)].inverted = out.inverted;
    return state;
}

}  // namespace zr::config
