/*
 * Holds the Russian and English names shown for coded register fields, indexed by the field's
 * value or, for card types, by bit number. Lookups through nameOf turn an index past the end into
 * an empty string, so a table's length decides which values have a name. The order of entries is
 * therefore part of the coding: inserting or sorting entries would rename the values behind them.
 */
#include "core/scripts/DecoderTables.h"

namespace zr::scripts {

// Three bits can hold 0..7, but the names stop at 4: value 4 reads 115200, and 5..7 come out
// empty.
const std::array<app::TextPair, 5> kDecoderSpeeds{{
    {"9600", "9600"},
    {"19200", "19200"},
    {"38400", "38400"},
    {"57600", "57600"},
    {"115200", "115200"},
}};

// Covers all four values of its two-bit field, so nameOf has no empty case here.
const std::array<app::TextPair, 4> kDecoderFrameFormats{{
    {"8-N-1 (без контроля, 1 стоп бит)", "8-N-1 (no parity, 1 stop)"},
    {"8-N-2 (без контроля, 2 стоп бита)", "8-N-2 (no parity, 2 stops)"},
    {"8-O-1 (контр.нечетности, 1 стоп бит)", "8-O-1 (odd parity, 1 stop)"},
    {"8-E-1 (контроль четности, 1 стоп бит)", "8-E-1 (even parity, 1 stop)"},
}};

// The index is a bit number, since several card types can be set at once. Each entry brings its
// own dash and CR LF, so the names can be appended one after another.
const std::array<app::TextPair, 4> kDecoderCardTypes{{
    {" - Em-Marine\r\n", " - Em-Marine\r\n"},
    {" - HID\r\n", " - HID\r\n"},
    {" - Mifare\r\n", " - Mifare\r\n"},
    {" - i-Class c доп.пультом\r\n", " - i-Class with add. panel\r\n"},
}};

const std::array<app::TextPair, 5> kDecoderCardFormats{{
    {"Десятичный (DEC)", "Decimal (DEC)"},
    {"Десятичный с точкой", "Decimal with dot"},
    {"Шестнадцатеричный (HEX)", "Hexadecimal (HEX)"},
    {"Десятичный с кодом производителя", "Decimal with manufacturer code"},
    {"Шестнадцатеричный с кодом производителя", "Hexadecimal with manufacturer code"},
}};

const std::array<app::TextPair, 3> kDecoderHoldReliability{{
    {"Стандартная", "Standard"},
    {"Повышенная", "Elevated"},
    {"Высокая", "High"},
}};

const std::array<app::TextPair, 6> kDecoderFuelOrders{{
    {"Заправщик", "Attendant"},
    {"Заправщик + водитель из списка", "Attendant + driver from list"},
    {"Водитель из списка", "Driver from list"},
    {"По любой карте", "Any card"},
    {"Фиксация заправки по наличию импульсов и паузе", "Lock refuel by pulses and pause"},
    {"Дозированная выдача на Вельтрек-Кестрел 5", "Dosed delivery (Veltrek-Kestrel 5)"},
}};

const std::array<app::TextPair, 4> kDecoderAccounting{{
    {"Режим УСС(два входа)", "USS mode (two inputs)"},
    {"Режим УСС(один вход)", "USS mode (one input)"},
    {"Режим ТРК(по нарастающему фронту)", "Nozzle mode (rising edge)"},
    {"Режим ТРК(по спадающему фронту)", "Nozzle mode (falling edge)"},
}};

const std::array<app::TextPair, 3> kDecoderValveModes{{
    {"Не используется", "Not used"},
    {"Включен в конце заправки", "On at end of refuel"},
    {"Выключен в начале и конце заправки", "Off at start and end of refuel"},
}};

// Values 6 and 7 are listed as dashes, so they print "---" where a shorter table would give
// nothing.
const std::array<app::TextPair, 8> kDecoderDamping{{
    {"0", "0"},
    {"100", "100"},
    {"200", "200"},
    {"300", "300"},
    {"400", "400"},
    {"500", "500"},
    {"---", "---"},
    {"---", "---"},
}};

// Related modes are not neighbours: holding for listed cards is 5, the same with a delay is 9.
// Keep the entries by code, not by meaning.
const std::array<app::TextPair, 14> kDecoderOutputModes{{
    {"Не использовать", "Do not use"},
    {"Импульс для всех карт", "Pulse for all cards"},
    {"Импульс для карт из списка", "Pulse for cards in list"},
    {"Импульс для карт вне списка", "Pulse for cards outside list"},
    {"Удерживать для всех карт", "Hold for all cards"},
    {"Удерживать для карт из списка", "Hold for cards in list"},
    {"Удерживать для карт вне списка", "Hold for cards outside list"},
    {"Анализ зажигания для карт из списка", "Ignition analysis for cards in list"},
    {"Блокировка зажигания без карты", "Ignition lock without card"},
    {"Удерживать для карт из списка с задержкой", "Hold for cards in list with delay"},
    {"Дублировать зеленый светодиод", "Mirror green LED"},
    {"Дублировать красный светодиод", "Mirror red LED"},
    {"Анализ зажигания для всех карт", "Ignition analysis for all cards"},
    {"Удерживать для всех карт с задержкой", "Hold for all cards with delay"},
}};

// The line break is part of each name, so a caller gets it only for levels 0..2.
const std::array<app::TextPair, 3> kDecoderProtectionLevels{{
    {"(защиты нет)\r\n", "(no protection)\r\n"},
    {"(защита записи настроек)\r\n", "(settings write protection)\r\n"},
    {"(защита записи настроек и списка карт)\r\n", "(settings and card list write protection)\r\n"},
}};

std::string yesNo(bool value) {
    return value ? app::tr2("Да", "Yes") : app::tr2("Нет", "No");
}

}  // namespace zr::scripts
