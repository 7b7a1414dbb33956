#pragma once

#include <optional>
#include <span>

#include "core/app/ValueTables.h"
#include "core/config/TextPair.h"

namespace zr::config {

// The 18 modes of a reader's open-collector output, the same list for both outputs.
// A list that hides a mode keeps the numbers of the others.
inline constexpr int kOutputModeCount = app::kOutputModeCount;
inline constexpr int kModeOff = 0;
inline constexpr int kModeWiegand = 17;  // takes both outputs

std::span<const TextPair> outputModeNames();

// What the two value fields of an output mean in its mode.
enum class OutputValues {
    None,            // 0, 4, 5, 6, 10, 11: no values
    PulseLength,     // 1, 2, 3: value 1 only
    ReleaseDelay,    // 9, 13: value 1 only
    IgnitionDelays,  // 7, 8, 12, 14, 15, 16: both values; the mode uses the ignition input
    WiegandFormat,   // 17: both values
};

OutputValues outputValuesOf(int mode);
bool usesIgnitionInput(int mode);

// The labels of value 1 and value 2 in a mode; nullopt for a value the mode hides.
struct OutputValueLabels {
    std::optional<TextPair> value1;
    std::optional<TextPair> value2;
};
OutputValueLabels outputValueLabels(int mode);

}  // namespace zr::config
