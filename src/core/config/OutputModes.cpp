#include "core/config/OutputModes.h"

#include <array>

namespace zr::config {

namespace {

constexpr std::array<TextPair, kOutputModeCount> kNames{{
    {"Не использовать", "Do not use"},
    {"Импульс для всех карт", "Pulse for any card"},
    {"Импульс для карт из списка", "Pulse for listed cards"},
    {"Импульс для карт вне списка", "Pulse for unlisted cards"},
    {"Удерживать для всех карт", "Hold for any card"},
    {"Удерживать для карт из списка", "Hold for listed cards"},
    {"Удерживать для карт вне списка", "Hold for unlisted cards"},
    {"Анализ зажигания для карт из списка", "Ignition monitoring for listed cards"},
    {"Запуск ДВС по карте из списка", "Engine start with listed card"},
    {"Удерживать для карт из списка с задержкой отключения",
     "Hold for listed cards with delayed release"},
    {"Дублировать зеленый светодиод", "Mirror green LED"},
    {"Дублировать красный светодиод", "Mirror red LED"},
    {"Анализ зажигания для всех карт", "Ignition monitoring for all cards"},
    {"Удерживать для всех карт с задержкой отключения", "Hold for any card with delayed release"},
    {"Запуск ДВС по любой карте", "Engine start with any card"},
    {"Запуск ДВС по любой карте + дата с карты", "Engine start with any card + date from card"},
    {"Запуск ДВС по карте из списка + дата с карты",
     "Engine start with listed card + date from card"},
    {"Генерация Wiegand на выходах ОК", "Generate Wiegand on OC outputs"},
}};

}  // namespace

std::span<const TextPair> outputModeNames() {
    return kNames;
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
