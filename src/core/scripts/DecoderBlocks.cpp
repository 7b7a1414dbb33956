/*
 * Explains packed 16-bit registers as text, one line per field, and formats device times. Each
 * block function cuts its fields out with bits and bit, looks the number up in a decoder table
 * through nameOf, and joins the label and name in the language tr2 picks. The functions keep no
 * state, so the same block serves a register sent alone and one inside a longer block.
 */
#include "core/scripts/DecoderBlocks.h"

#include <ctime>

#include "core/app/Language.h"
#include "core/platform/Clock.h"
#include "core/scripts/DecoderTables.h"
#include "core/scripts/Printed.h"

namespace zr::scripts {

namespace {

// Moves the field down to bit 0 and masks off what lies above it. For 0x0B00, `first` 8 and
// `count` 3: the shift gives 0x0B, the mask 7 leaves 3.
unsigned bits(std::uint16_t value, int first, int count) {
    return (value >> first) & ((1u << count) - 1);
}

bool bit(std::uint16_t value, int n) {
    return (value >> n) & 1;
}

// Both texts must hold exactly one %s, since the yes/no word is the only argument passed.
std::string yesNoLine(const char* ru, const char* en, bool value) {
    return printed(app::tr2(ru, en), yesNo(value).c_str());
}

}  // namespace

// 0x0B01 reads as address 1, speed entry 3 (bits 8 to 10) and format entry 1 (bits 11 and 12).
std::string rs485Block(std::uint16_t v) {
    std::string out = app::tr2("Интерфейс RS485:\r\n", "RS485 interface:\r\n");
    out += printed(app::tr2(" - Адрес (hex) = %2X\r\n", " - Address (hex) = %2X\r\n"), v & 0xFF);
    out += app::tr2(" - Скорость, бит/с = ", " - Baud rate, bit/s = ") +
           nameOf(kDecoderSpeeds, bits(v, 8, 3)) + "\r\n";
    out += app::tr2(" - Формат = ", " - Format = ") + nameOf(kDecoderFrameFormats, bits(v, 11, 2)) +
           "\r\n";
    return out;
}

std::string cardReadingBlock(std::uint16_t v, DecoderFamily family) {
    std::string out = app::tr2("Считывать карты:\r\n", "Read cards:\r\n");
    // A card type's position in the table is its bit number. The output format starts at bit 5, so
    // a sixth entry would read a bit of that field.
    for (unsigned n = 0; n < kDecoderCardTypes.size(); ++n)
        if (bit(v, static_cast<int>(n))) out += kDecoderCardTypes[n].text();
    out += app::tr2("Формат вывода номера карт: ", "Card number output format: ") +
           nameOf(kDecoderCardFormats, bits(v, 5, 3)) + "\r\n";
    out += app::tr2("Надежность удерживания карты: ", "Card hold reliability: ") +
           nameOf(kDecoderHoldReliability, bits(v, 8, 3)) + "\r\n";
    out += yesNoLine("Звуковое подтверждение: - %s\r\n", "Sound acknowledge: - %s\r\n", bit(v, 12));
    if (family == DecoderFamily::FuelController)
        out +=
            yesNoLine("Старый формат VRFC: - %s\r\n", "Legacy VRFC format: - %s\r\n", bit(v, 14));
    if (family == DecoderFamily::CardReader) {
        out += yesNoLine("Выдача данных в 1-wire: - %s\r\n", "1-wire data output: - %s\r\n",
                         bit(v, 11));
        out +=
            yesNoLine("Старый формат VEDA: - %s\r\n", "Legacy VEDA format: - %s\r\n", bit(v, 13));
    }
    out += yesNoLine("Двойной контроль чтения карты: - %s\r\n", "Double card read check: - %s\r\n",
                     bit(v, 15));
    return out;
}

// 0x1021 reads as delivery order 1, accounting 2, valve mode 0 and damping 2. Bits 3, 7, 14 and 15
// are not shown.
std::string fuelModesBlock(std::uint16_t v) {
    std::string out = app::tr2("Порядок выдачи топлива: ", "Fuel delivery order: ") +
                      nameOf(kDecoderFuelOrders, bits(v, 0, 3)) + "\r\n";
    out += app::tr2("Режим учета отпущенного топлива: ", "Dispensed fuel accounting: ") +
           nameOf(kDecoderAccounting, bits(v, 4, 3)) + "\r\n";
    out += app::tr2("Режим работы клапана отсечки: ", "Shutoff valve mode: ") +
           nameOf(kDecoderValveModes, bits(v, 8, 3)) + "\r\n";
    out += app::tr2("Демпфирование клапана, мс: ", "Valve damping, ms: ") +
           nameOf(kDecoderDamping, bits(v, 11, 3)) + "\r\n";
    return out;
}

// Both outputs share one mode table, output 1 in the lowest four bits and output 2 in the next
// four.
std::string outputModesBlock(std::uint16_t v) {
    std::string out = app::tr2("Режим работы ОК 1: ", "OC1 mode: ") +
                      nameOf(kDecoderOutputModes, bits(v, 0, 4)) + "\r\n";
    out += app::tr2("Режим работы ОК 2: ", "OC2 mode: ") +
           nameOf(kDecoderOutputModes, bits(v, 4, 4)) + "\r\n";
    out += yesNoLine("Инверсия ОК 1: - %s\r\n", "OC1 invert: - %s\r\n", bit(v, 14));
    out += yesNoLine("Инверсия ОК 2: - %s\r\n", "OC2 invert: - %s\r\n", bit(v, 15));
    return out;
}

std::string decoderTimeText(std::uint32_t seconds) {
    // The cast makes 0xFFFFFFFF one second before 1970, not a date in 2106.
    const std::tm tm = platform::civilTime(static_cast<std::int32_t>(seconds));
    char text[40];
    std::strftime(text, sizeof text, "%d.%m.%Y  %H:%M:%S ", &tm);
    return text;
}

}  // namespace zr::scripts
