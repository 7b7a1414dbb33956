/*
 * Picks the readable lines for a decoded command by its register number. decodeCommandLine asks
 * familyKnows whether the family's length limit applies, takes the lines of readerLines or
 * fuelLines, and then appends commonLines. Register 0x32 starts a block in both families: its data
 * may run on through the following registers, so the block functions turn a register number into a
 * byte offset, while a register sent alone is read at offset 0. A register without an entry gives
 * an empty string, and a value whose bytes are missing drops out without stopping the rest.
 */
#include "core/scripts/DecoderRegisters.h"

#include <algorithm>
#include <array>

#include "core/app/Language.h"
#include "core/platform/Cp1251.h"
#include "core/scripts/DecoderTables.h"
#include "core/scripts/Printed.h"

namespace zr::scripts {

namespace {

using app::tr2;

std::string allRegistersHeading() {
    return tr2("Все регистры конфигурации:\r\n", "All configuration registers:\r\n");
}

// Calls `text` only when the value is there, which is how missing bytes turn into no line at all.
// `text` may be a block function itself or a lambda that fixes further arguments.
template <typename T, typename F>
std::string shown(const std::optional<T>& value, F&& text) {
    return value ? text(*value) : std::string();
}

// ---- Card readers ---------------------------------------------------------------

// Registers 0035..0038 hold the values interleaved by value: value 1 of output 1, of
// output 2, then value 2 of output 1, of output 2.
std::string readerValueLine(std::uint32_t reg, const CommandData& d, std::size_t at) {
    // Register 0x36 has index 1 and shows value 1 of output 2; 0x37 has index 2 and shows value 2
    // of output 1. A register below 0x35 would give a wrong index, so callers pass 0x35 to 0x38
    // only.
    const int index = static_cast<int>(reg - 0x35);
    return shown(d.word(at), [index](std::uint16_t v) {
        return printed(tr2("Величина %d ОК %d: %d\r\n", "Value %d for OK %d: %d\r\n"),
                       index / 2 + 1, index % 2 + 1, static_cast<int>(v));
    });
}

// Seven registers, 0x32 to 0x38, make the 14 bytes of a full block. Two bytes are register 0x32
// alone and end after the output modes.
std::string readerBlock(const CommandData& d) {
    std::string out;
    if (d.byteCount == 14) out += allRegistersHeading();
    out += shown(d.word(0), outputModesBlock);
    if (d.byteCount == 2) return out;
    // The output values are shown next to the output modes they belong to, ahead of 0x33 and 0x34,
    // although they come last in the data: 0x35 lies at byte (0x35 - 0x32) * 2 = 6.
    for (std::uint32_t reg = 0x35; reg <= 0x38; ++reg)
        out += readerValueLine(reg, d, (reg - 0x32) * 2);
    out += shown(d.word(2), rs485Block);
    out += shown(d.word(4),
                 [](std::uint16_t v) { return cardReadingBlock(v, DecoderFamily::CardReader); });
    return out;
}

// ---- Fuelling controllers --------------------------------------------------------

std::string minutesLine(const char* ru, const char* en, std::uint16_t v) {
    // The value counts minutes: 485 shows as 08:05. Hours do not wrap at 24, so 1500 shows as
    // 25:00.
    return printed(tr2(ru, en), v / 60, v % 60);
}

// The line of one register of the controller's block, its bytes at `at`.
std::string fuelRegisterLine(std::uint32_t reg, const CommandData& d, std::size_t at) {
    // Empty when fewer than two bytes remain at `at`; the cases built on it then give no line. The
    // two float cases read their own four bytes instead.
    const auto word = d.word(at);
    const auto unsignedLine = [&word](const char* ru, const char* en) {
        return shown(word, [&](std::uint16_t v) { return printed(tr2(ru, en), int{v}); });
    };
    switch (reg) {
        case 0x33:
            return shown(word, rs485Block);
        case 0x34:
            return shown(word, [](std::uint16_t v) {
                return cardReadingBlock(v, DecoderFamily::FuelController);
            });
        case 0x35:
            return unsignedLine("Период до отключения при пропадании имп., сек: %d\r\n",
                                "Timeout before off when pulses lost, sec: %d\r\n");
        case 0x36:
            return unsignedLine("Период разрешения по карте заправщика, сек: %d\r\n",
                                "Enable period on attendant card, sec: %d\r\n");
        case 0x37:
            return unsignedLine("Период разрешения по карте водителя, сек: %d\r\n",
                                "Enable period on driver card, sec: %d\r\n");
        case 0x38:
            return unsignedLine("Порог начала заправки по импульсам, литры: %d\r\n",
                                "Refuel start threshold by pulses, liters: %d\r\n");
        case 0x39:
            // The offset is signed, so it goes through int16_t before it is widened: 0xFFFD shows
            // as -3, not 65533.
            return shown(word, [](std::uint16_t v) {
                return printed(tr2("Cмещение от GMT: %d\r\n", "Offset from GMT: %d\r\n"),
                               int{static_cast<std::int16_t>(v)});
            });
        case 0x3A:
            return shown(word, [](std::uint16_t v) {
                return minutesLine("Начало смены: %02d:%02d\r\n", "Shift start: %02d:%02d\r\n", v);
            });
        case 0x3B:
            return shown(word, [](std::uint16_t v) {
                return minutesLine("Продолжительность смены: %02d:%02d\r\n",
                                   "Shift duration: %02d:%02d\r\n", v);
            });
        // A float fills two registers, here 0x3C and 0x3D, so 0x3D has no case of its own. If only
        // two bytes came, the line is left out.
        case 0x3C:
            return shown(d.float32(at), [](float v) {
                return printed(tr2("Коэффициент пересчета, имп/л: %.5f\r\n",
                                   "Conversion factor, imp/L: %.5f\r\n"),
                               double{v});
            });
        case 0x3E:
            return shown(d.float32(at), [](float v) {
                return printed(tr2("Отсечка клапана, л: %.3f\r\n", "Valve cutoff, L: %.3f\r\n"),
                               double{v});
            });
        default:
            return {};
    }
}

// The registers of the controller's block after the modes, in block order.
constexpr std::array<std::uint32_t, 11> kFuelBlockRegisters{0x33, 0x34, 0x35, 0x36, 0x37, 0x38,
                                                            0x39, 0x3A, 0x3B, 0x3C, 0x3E};

// A full block is 28 bytes: the last value, the float at 0x3E, starts at byte (0x3E - 0x32) * 2 =
// 24 and ends the block. Two bytes are the modes register alone.
std::string fuelBlock(const CommandData& d) {
    std::string out;
    if (d.byteCount == 28) out += allRegistersHeading();
    out += shown(d.word(0), fuelModesBlock);
    if (d.byteCount == 2) return out;
    for (std::uint32_t reg : kFuelBlockRegisters) out += fuelRegisterLine(reg, d, (reg - 0x32) * 2);
    return out;
}

std::string protectionLevelLine(std::uint16_t level) {
    std::string out = printed(tr2("Уровень защиты = %d ", "Protection level = %d "), int{level});
    // Keeps a level the table does not know from indexing past its end; such a level shows its
    // number only.
    if (level < kDecoderProtectionLevels.size()) out += kDecoderProtectionLevels[level].text();
    return out;
}

// ---- Both families ----------------------------------------------------------------

std::string cardLine(const CommandData& d) {
    // Byte 0 carries the output format in its lowest two bits, and the card number follows in
    // bytes 1 to 4, so anything under five bytes gives no line.
    if (d.bytes.empty()) return {};
    const auto number = d.dword(1);
    if (!number) return {};
    switch (d.bytes[0] & 3) {
        // Upper and lower half are shown apart: bytes 00 39 30 7B 00 hold 0x007B3039 and show as
        // 123.12345.
        case 0:
            return printed(tr2("Id карты = %03d.%05d\r\n", "Card ID = %03d.%05d\r\n"),
                           static_cast<int>(*number >> 16), static_cast<int>(*number & 0xFFFF));
        case 1:
            return printed(tr2("Id карты = %X (HEX)\r\n", "Card ID = %X (HEX)\r\n"), *number);
        // Read as signed: 0xFFFFFFFF shows as -1.
        case 2:
            return printed(tr2("Id карты = %d (DEC)\r\n", "Card ID = %d (DEC)\r\n"),
                           static_cast<std::int32_t>(*number));
        default:
            return {};
    }
}

std::string versionLine(const CommandData& d) {
    // The text ends at the first zero byte, or with the data when there is none. It must be
    // converted from code page 1251 before it joins the UTF-8 output.
    const auto zero = std::find(d.bytes.begin(), d.bytes.end(), 0);
    const std::string text = platform::cp1251ToUtf8(std::string(d.bytes.begin(), zero));
    return printed(tr2("Версия = %s\r\n", "Version = %s\r\n"), text.c_str());
}

std::string surnameModeLine(std::uint16_t v) {
    std::string out = tr2("Формат записи карт - ", "Card write format - ");
    if (v == 0) out += tr2("без фамилий\r\n", "without family names\r\n");
    if (v == 1) out += tr2("с фамилиями\r\n", "with family names\r\n");
    return out;
}

// The list time takes bytes 0 to 3 and the card count bytes 4 and 5. The count comes low byte
// first, unlike the registers read with word(): 2C 01 is 300 cards. The heading is shown even when
// neither value came.
std::string listHeaderLines(const CommandData& d, const char* ru, const char* en) {
    std::string out = tr2(ru, en);
    out += shown(d.dword(0), [](std::uint32_t time) {
        return tr2(" - время создания списка = ", " - list creation time = ") +
               decoderTimeText(time) + "\r\n";
    });
    out += shown(d.wordLowFirst(4), [](std::uint16_t count) {
        return printed(
            tr2(" - число карт в списке = %d\r\n", " - number of cards in list = %d\r\n"),
            int{count});
    });
    return out;
}

}  // namespace

// Must stay in step with the registers readerLines and fuelLines handle. familyPart applies its
// length limit just to registers named here, so one left out would be decoded whatever its length.
// 0x3D is absent because it is the second half of the float at 0x3C.
bool familyKnows(DecoderFamily family, std::uint32_t reg) {
    switch (family) {
        case DecoderFamily::CardReader:
            return reg >= 0x32 && reg <= 0x38;
        case DecoderFamily::FuelController:
            return reg == 0x20 || (reg >= 0x32 && reg <= 0x3C) || reg == 0x3E || reg == 0x50;
        case DecoderFamily::None:
            break;
    }
    return false;
}

std::string readerLines(const CommandData& d) {
    switch (d.reg) {
        case 0x32:
            return readerBlock(d);
        case 0x33:
            return shown(d.word(0), rs485Block);
        case 0x34:
            return shown(d.word(0), [](std::uint16_t v) {
                return cardReadingBlock(v, DecoderFamily::CardReader);
            });
        case 0x35:
        case 0x36:
        case 0x37:
        case 0x38:
            // A register sent alone has its value at byte 0, whatever its place in the block.
            return readerValueLine(d.reg, d, 0);
        default:
            return {};
    }
}

std::string fuelLines(const CommandData& d) {
    switch (d.reg) {
        case 0x20:
            return shown(d.dword(0), [](std::uint32_t time) {
                return tr2("Текуще время в приборе, GMT = ", "Device time (GMT) = ") +
                       decoderTimeText(time) + "\r\n";
            });
        case 0x32:
            return fuelBlock(d);
        case 0x50:
            return shown(d.word(0), protectionLevelLine);
        default:
            // Single registers share the line code of the full block, read at offset 0. Registers
            // outside the table end up here too and come back empty.
            return fuelRegisterLine(d.reg, d, 0);
    }
}

// Runs after the family's lines for each decoded command, with family None as well. Its registers
// must not overlap those of either family, or a value would be explained twice.
std::string commonLines(const CommandData& d) {
    switch (d.reg) {
        case 0x0000:
            return cardLine(d);
        case 0x0010:
            return shown(d.dword(0), [](std::uint32_t serial) {
                return printed(tr2("Серийный номер = %d\r\n", "Serial number = %d\r\n"),
                               static_cast<std::int32_t>(serial));
            });
        case 0x0014:
            return versionLine(d);
        case 0x002C:
            return shown(d.word(0), surnameModeLine);
        case 0x0068:
            return listHeaderLines(d, "Время создания текушего списка карт и их число:\r\n",
                                   "Current card list creation time and count:\r\n");
        case 0x4E88:
            return listHeaderLines(d, "Время создания старого списка карт и их число:\r\n",
                                   "Old card list creation time and count:\r\n");
        default:
            return {};
    }
}

}  // namespace zr::scripts
