#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace zr::config {

// The controls of one reader output: group gbOKx, mode list cbModeOKx, inversion check
// box cbOKx, and the value fields teValue_1_OKx / teValue_2_OKx with their labels
// lbValue_1_OKx / lbValue_2_OKx.
struct OutputControls {
    std::optional<int> mode = 0;  // nullopt: the list shows no selection
    bool inverted = false;
    bool groupEnabled = true;
    bool value1Shown = false;  // the field and its label
    bool value2Shown = false;
    std::string value1Label = "Значение 1";
    std::string value2Label = "Значение 2";

    bool operator==(const OutputControls&) const = default;
};

using OutputsState = std::array<OutputControls, 2>;
// The modes of both outputs as last read from or written to the device: a refused
// choice falls back to them.
using ImageModes = std::array<std::uint8_t, 2>;

// A warning the window shows in a message box with an error icon.
struct WarningBox {
    std::string text;
    std::string caption;
    bool operator==(const WarningBox&) const = default;
};

struct OutputsOutcome {
    OutputsState state;
    std::optional<WarningBox> warning;
};

// Rebuilds output x's value fields for its mode (x is 0 or 1, y the other output). The
// ignition input serves one output only: a second ignition mode is refused and x goes
// back to its image mode. Mode 17 generates Wiegand on both outputs: it takes y over
// (mode 0, x's inversion, values hidden, group disabled), unless y has it already.
OutputsOutcome rebuildOutputEditor(OutputsState state, int x, const ImageModes& image);

// The user picked a mode for output x: refused while y generates Wiegand, otherwise the
// editor is rebuilt.
OutputsOutcome outputModeChosen(OutputsState state, int x, const ImageModes& image);

// Output x's inversion box clicked: with Wiegand on the outputs both invert together.
OutputsState inversionClicked(OutputsState state, int x);

}  // namespace zr::config
