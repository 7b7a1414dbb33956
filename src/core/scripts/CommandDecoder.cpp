#include "core/scripts/CommandDecoder.h"

#include <vector>

#include "core/app/Language.h"
#include "core/platform/HexText.h"
#include "core/scripts/CommandData.h"
#include "core/scripts/DecoderRegisters.h"

namespace zr::scripts {

namespace {

using app::tr2;

// The most data bytes a line may carry, and the longest block each family's table reads.
constexpr int kMaxDataBytes = 256;
constexpr std::size_t kReaderBlockLimit = 14;
constexpr std::size_t kFuelBlockLimit = 28;

std::string_view trimmed(std::string_view text) {
    const char* blanks = " \t\r\n";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::vector<std::string_view> fieldsOf(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (std::size_t comma; (comma = line.find(',', start)) != std::string_view::npos;
         start = comma + 1)
        fields.push_back(line.substr(start, comma - start));
    fields.push_back(line.substr(start));
    return fields;
}

// The text from its character number `at` (counted from 0) on, or nothing when the text
// is shorter. Characters, not bytes: a letter of two bytes is one character.
std::string_view from(std::string_view text, std::size_t at) {
    std::size_t i = 0;
    for (std::size_t chars = 0; i < text.size() && chars < at; ++chars) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    }
    return text.substr(i);
}

// A register as hexadecimal digits (blanks around them allowed), up to 32 bits.
std::optional<std::uint32_t> hexNumber(std::string_view text) {
    text = trimmed(text);
    if (text.empty() || text.size() > 8) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : text) {
        const int d = platform::hexDigitValue(c);
        if (d < 0) return std::nullopt;
        value = value * 16 + static_cast<std::uint32_t>(d);
    }
    return value;
}

// A byte count as a decimal number (blanks around it and a sign allowed); a count
// that cannot match any data length is as good as no number.
std::optional<int> decimalNumber(std::string_view text) {
    text = trimmed(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.size() > 9) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

DecodedLine refused(const char* ru, const char* en) {
    return {tr2(ru, en), false};
}

DecodedLine invalidFormat() {
    return refused("Неверный формат !!!\r\n", "Invalid format !!!\r\n");
}

DecodedLine invalidData() {
    return refused("Неверный формат данных !!!\r\n", "Invalid data format !!!\r\n");
}

// Byte i from characters 2i and 2i+1. A pair must begin with a hexadecimal digit; a
// second character that is not one ends the number, as a hexadecimal reading of the
// pair does.
std::optional<std::vector<std::uint8_t>> dataBytes(std::string_view data, int count) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const int high = platform::hexDigitValue(data[2 * static_cast<std::size_t>(i)]);
        if (high < 0) return std::nullopt;
        const int low = platform::hexDigitValue(data[2 * static_cast<std::size_t>(i) + 1]);
        bytes.push_back(static_cast<std::uint8_t>(low < 0 ? high : high * 16 + low));
    }
    return bytes;
}

std::string familyPart(DecoderFamily family, const CommandData& d) {
    const std::size_t limit =
        family == DecoderFamily::FuelController ? kFuelBlockLimit : kReaderBlockLimit;
    if (familyKnows(family, d.reg) && d.bytes.size() > limit) return invalidData().text;
    switch (family) {
        case DecoderFamily::CardReader:
            return readerLines(d);
        case DecoderFamily::FuelController:
            return fuelLines(d);
        case DecoderFamily::None:
            break;
    }
    return {};
}

}  // namespace

DecoderFamily decoderFamilyOfItem(int item) {
    if (item == 0) return DecoderFamily::CardReader;
    if (item == 1) return DecoderFamily::FuelController;
    return DecoderFamily::None;
}

DecodedLine decodeCommandLine(std::string_view input, DecoderFamily family) {
    const std::string_view line = trimmed(input);
    if (line.empty()) return refused("Входная строка пустая !!!", "Input line is empty !!!");
    if (line.size() <= 6 || line.substr(0, 6) != "MODBUS")
        return refused("Это не Modbus-команда", "This is not a Modbus command");

    const std::vector<std::string_view> fields = fieldsOf(line);
    std::string heading;
    std::size_t required = 0;
    if (fields[0].starts_with("MODBUSOUT")) {
        heading = tr2("Команда записи по адресу ", "Write command at address ") +
                  std::string(from(fields[0], 10)) + "\r\n";
        required = 5;
    } else if (fields[0].starts_with("MODBUSIN")) {
        heading = tr2("Команда чтения по адресу ", "Read command at address ") +
                  std::string(from(fields[0], 9)) + "\r\n";
        required = 4;
    } else {
        return refused("Неверный формат !!!", "Invalid format !!!");
    }
    if (fields.size() < required) return invalidFormat();
    const auto reg = hexNumber(fields[1]);
    const auto count = decimalNumber(fields[2]);
    if (!reg || !count) return invalidFormat();

    std::string_view data = fields[required - 1];
    if (data.ends_with(';')) data.remove_suffix(1);
    if (static_cast<int>(data.size() / 2) != *count || *count > kMaxDataBytes) return invalidData();
    const auto bytes = dataBytes(data, *count);
    if (!bytes) return invalidData();

    const CommandData d{*reg, *count, *bytes};
    return {heading + familyPart(family, d) + commonLines(d), true};
}

}  // namespace zr::scripts
