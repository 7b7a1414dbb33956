/*
 * Holds the Russian and English captions of the settings lists as constant tables and hands them
 * out as spans, which stay valid for the whole run because the arrays are static. Since a
 * caption's position is the stored number, inserting or reordering entries changes the meaning of
 * blocks already written. The span sizes also serve as limits when most list fields are set by
 * name, so a longer table admits more values.
 */
#include "core/config/ConfigLists.h"

#include <array>
#include <cstdio>

namespace zr::config {

namespace {

// The metered order must stay at index 5, because kFuelOrderMetered refers to it by number.
constexpr std::array<TextPair, 6> kFuelOrder{{
    {"Заправщик", "Attendant only"},
    {"Заправщик + водитель из списка", "Attendant + listed driver"},
    {"Водитель из списка", "Listed driver only"},
    {"По любой карте", "Any card"},
    {"Фиксация заправки по наличию импульсов и паузе", "Detect fueling by pulses and pause"},
    {"Дозированная выдача на Вельтрек-Кестрел 5", "Metered dispensing to Veltrek-Kestrel 5"},
}};

// Entries 0 and 1 differ in the number of inputs, entries 2 and 3 in the pulse edge.
constexpr std::array<TextPair, 4> kAccounting{{
    {"Режим УСС (два входа)", "USS mode (two inputs)"},
    {"Режим УСС (один вход)", "USS mode (one input)"},
    {"Режим ТРК (по нарастающему фронту)", "Dispenser mode (rising edge)"},
    {"Режим ТРК (по спадающему фронту)", "Dispenser mode (falling edge)"},
}};

constexpr std::array<TextPair, 3> kValveMode{{
    {"Не используется", "Not used"},
    {"Включен в конце заправки", "Enabled at end of fueling"},
    {"Выключен в начале и конце заправки", "Disabled at start and end of fueling"},
}};

// The block stores the entry, not the milliseconds: 3 stands for "300", and 300 itself is no valid
// entry.
constexpr std::array<TextPair, 6> kDamping{{
    {"0", "0"},
    {"100", "100"},
    {"200", "200"},
    {"300", "300"},
    {"400", "400"},
    {"500", "500"},
}};

// Likewise an index and not a rate: 19200 is stored as 1.
constexpr std::array<TextPair, 5> kSpeed{{
    {"9600", "9600"},
    {"19200", "19200"},
    {"38400", "38400"},
    {"57600", "57600"},
    {"115200", "115200"},
}};

constexpr std::array<TextPair, 4> kFormat{{
    {"8-N-1 (без контроля, 1 стоп бит)", "8-N-1 (no parity, 1 stop bit)"},
    {"8-N-2 (без контроля, 2 стоп бита)", "8-N-2 (no parity, 2 stop bits)"},
    {"8-O-1 (контр. нечетности, 1 стоп бит)", "8-O-1 (odd parity, 1 stop bit)"},
    {"8-E-1 (контроль четности, 1 стоп бит)", "8-E-1 (even parity, 1 stop bit)"},
}};

constexpr std::array<TextPair, 3> kWiegand{{
    {"Wiegand отключен", "Wiegand disabled"},
    {"i-Class", "i-Class"},
    {"Открытый Wiegand", "Open Wiegand"},
}};

constexpr std::array<TextPair, 5> kCardFormat{{
    {"Десятичный (DEC)", "Decimal (DEC)"},
    {"Десятичный с точкой", "Decimal with dot"},
    {"Шестнадцатеричный (HEX)", "Hexadecimal (HEX)"},
    {"Десятичный с кодом производителя", "Decimal with manufacturer code"},
    {"Шестнадц-й с кодом производителя ", "Hex with manufacturer code"},
}};

constexpr std::array<TextPair, 3> kHoldReliability{{
    {"Стандартная", "Standard"},
    {"Повышенная", "Increased"},
    {"Высокая", "High"},
}};

}  // namespace

std::span<const TextPair> fuelOrderItems() {
    return kFuelOrder;
}
std::span<const TextPair> accountingItems() {
    return kAccounting;
}
std::span<const TextPair> valveModeItems() {
    return kValveMode;
}
std::span<const TextPair> dampingItems() {
    return kDamping;
}
std::span<const TextPair> deviceSpeedItems() {
    return kSpeed;
}
std::span<const TextPair> deviceFormatItems() {
    return kFormat;
}
std::span<const TextPair> wiegandItems() {
    return kWiegand;
}
std::span<const TextPair> cardFormatItems() {
    return kCardFormat;
}
std::span<const TextPair> holdReliabilityItems() {
    return kHoldReliability;
}

std::string timeZoneItem(int entry) {
    // Entry 9 gives 9 - 12 = -3 and entry 12 gives 0. The entry is not checked against
    // kTimeZoneCount, so the caller must keep it within 0 to 24.
    const int offset = entry - kTimeZoneEntryOfGmt;
    char text[16];
    // The sign is printed apart from the magnitude so that the padding falls between them: -3
    // becomes "GMT- 3".
    std::snprintf(text, sizeof text, "GMT%c%2d", offset < 0 ? '-' : '+',
                  offset < 0 ? -offset : offset);
    return text;
}

}  // namespace zr::config
