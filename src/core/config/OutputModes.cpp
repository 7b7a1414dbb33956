/*
 * Sorts the output modes by what their two values mean and derives the labels and the use of the
 * ignition input from that. outputValuesOf is the one place here that tells mode numbers apart;
 * usesIgnitionInput and outputValueLabels both go through it, so moving a mode to another group
 * changes both with it.
 */
#include "core/config/OutputModes.h"

#include "core/app/ValueTables.h"

namespace zr::config {

std::span<const TextPair> outputModeNames() {
    return app::kOutputModeNames;
}

OutputValues outputValuesOf(int mode) {
    switch (mode) {
        case 1:
        case 2:
        case 3:
            return OutputValues::PulseLength;
        case 9:
        case 13:
            return OutputValues::ReleaseDelay;
        case 7:
        case 8:
        case 12:
        case 14:
        case 15:
        case 16:
            return OutputValues::IgnitionDelays;
        case kModeWiegand:
            return OutputValues::WiegandFormat;
        // Numbers outside the list, negative ones included, also end here and count as modes
        // without values.
        default:
            return OutputValues::None;
    }
}

bool usesIgnitionInput(int mode) {
    return outputValuesOf(mode) == OutputValues::IgnitionDelays;
}

OutputValueLabels outputValueLabels(int mode) {
    switch (outputValuesOf(mode)) {
        case OutputValues::PulseLength:
            // The nullopt in second place is what makes the output editor hide the second field.
            return {TextPair{"Длительность импульса, ms", "Pulse duration, ms"}, std::nullopt};
        case OutputValues::ReleaseDelay:
            return {TextPair{"Длительность задержки, ms", "Delay duration, ms"}, std::nullopt};
        case OutputValues::IgnitionDelays:
            return {TextPair{"Задержка включения сигнала, сек.", "Signal enable delay, sec."},
                    TextPair{"Задержка фиксации карты, сек.", "Card latch delay, sec."}};
        case OutputValues::WiegandFormat:
            return {TextPair{"Число бит формата (26-64)", "Format bit count (26-64)"},
                    TextPair{"Период повторения (300-1200), ms", "Repeat period (300-1200), ms"}};
        case OutputValues::None:
            break;
    }
    return {};
}

}  // namespace zr::config
