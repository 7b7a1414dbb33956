/*
 * Builds the text of a command script from a device's settings and card list. exportScript picks
 * the family from the type code, settles the address, encodes the configuration block and then
 * passes one ScriptText through the section functions, which append to it in file order. Fuelling
 * controllers get identifier, protection and configuration sections; readers get the configuration
 * alone; card lines follow for both when there are cards. The address has to be settled before the
 * block is encoded, because the block holds it too and must agree with the address on the command
 * lines.
 */
#include "core/scripts/ScriptExport.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <span>
#include <variant>

#include "core/cards/CardListHeader.h"
#include "core/cards/CardTransfer.h"
#include "core/cards/SurnameMode.h"
#include "core/config/TextFields.h"
#include "core/link/DeviceType.h"
#include "core/scripts/ScriptText.h"
#include "core/protection/ProtectionCommands.h"
#include "core/protection/ProtectionData.h"
#include "core/config/UserString.h"

namespace zr::scripts {

namespace {

using app::TextPair;
using Bytes = std::vector<std::uint8_t>;

// Time-outs the sender is to wait for each kind of answer, in milliseconds.
constexpr int kConfigTimeout = 400;
// Used for the identifier write as well as for the card list lines.
constexpr int kListTimeout = 1000;
// Used only for the template line at the end of the card section.
constexpr int kTemplateTimeout = 5000;

// One register (or register pair) of a configuration section: where its bytes lie in
// the block and what the line before it says.
struct ConfigLine {
    // The first register of the entry. A four-byte entry also takes the next one, which is why
    // 0x3c is followed by 0x3e.
    unsigned reg;
    // 2 for a single register, 4 for a pair; this is the length of the slice cut from the block.
    std::size_t bytes;
    TextPair comment;
};

// Table of the fuelling controllers' single registers, after the whole block.
constexpr std::array<ConfigLine, 12> kFuelLines{{
    {0x32,
     2,
     {"Конфигурация - режимы выдачи и учета", "Configuration - dispensing and accounting modes"}},
    {0x33, 2, {"Конфигурация - настройки RS-485", "Configuration - RS-485 settings"}},
    {0x34,
     2,
     {"Конфигурация - настройки для считывания карт", "Configuration - card reading settings"}},
    {0x35,
     2,
     {"Конфигурация - период до отключения при пропадании импульсов",
      "Configuration - timeout before shutdown on pulse loss"}},
    {0x36,
     2,
     {"Конфигурация - период разрешения по карте заправщика",
      "Configuration - enable period by attendant card"}},
    {0x37,
     2,
     {"Конфигурация - период разрешения по карте водителя",
      "Configuration - enable period by driver card"}},
    {0x38,
     2,
     {"Конфигурация - порог начала заправки по импульсам",
      "Configuration - fueling start threshold by pulses"}},
    {0x39, 2, {"Конфигурация - смещение локального времени", "Configuration - local time offset"}},
    {0x3a, 2, {"Конфигурация - начало shift", "Configuration - shift start"}},
    {0x3b, 2, {"Конфигурация - длительность смены", "Configuration - shift duration"}},
    {0x3c, 4, {"Конфигурация - коэффициент пересчета", "Configuration - conversion factor"}},
    {0x3e, 4, {"Конфигурация - литры отсечки клапана", "Configuration - valve cutoff liters"}},
}};

// The readers' single registers.
constexpr std::array<ConfigLine, 7> kReaderLines{{
    {0x32, 2, {"Конфигурация - режимы работы выходов с ОК", "Configuration - OC output modes"}},
    {0x33, 2, {"Конфигурация - настройки RS-485", "Configuration - RS-485 settings"}},
    {0x34,
     2,
     {"Конфигурация - настройки для считывания карт", "Configuration - card reading settings"}},
    {0x35, 2, {"Конфигурация - величина 1 для выхода 1", "Configuration - value 1 for output 1"}},
    {0x36, 2, {"Конфигурация - величина 1 для выхода 2", "Configuration - value 1 for output 2"}},
    {0x37, 2, {"Конфигурация - величина 2 для выхода 1", "Configuration - value 2 for output 1"}},
    {0x38, 2, {"Конфигурация - величина 2 для выхода 2", "Configuration - value 2 for output 2"}},
}};

// Lower-case hexadecimal without padding: 0x3a gives "3a". The buffer has room for seven digits,
// more than a 16-bit register needs.
std::string registerText(unsigned reg) {
    char text[8];
    std::snprintf(text, sizeof text, "%x", reg);
    return text;
}

// Repeats parts of the encoded block as separate writes, so one setting can be sent without the
// others. The block must reach past the last entry of the table, as subspan does not check its
// range: 0x3e starts at byte (0x3e - 0x32) * 2 = 24 and takes 4, so the fuelling table needs at
// least 28 bytes. The readers' table ends with 0x38 at bytes 12 and 13 and needs 14.
void configLines(ScriptText& out, const Bytes& block, std::span<const ConfigLine> lines) {
    for (const ConfigLine& l : lines) {
        out.comment(l.comment);
        // Register 0032 is the block's first two bytes.
        const auto bytes = std::span(block).subspan((l.reg - config::kRegConfig) * 2, l.bytes);
        out.write(registerText(l.reg), bytes, kConfigTimeout);
    }
}

void identifierSection(ScriptText& out, const std::string& identifier) {
    out.section({"Команды чтения и записи идентификатора",
                 "Commands for reading and writing the identifier"});
    // The read asks for the same number of bytes that the identifier takes in the device, whatever
    // the length of the text written below.
    out.read("7FBC", static_cast<int>(config::kUserStringBytes));
    out.write("7FBC", config::encodeUserString(identifier), kListTimeout);
}

// The level request always; the commands that carry the password only with a level
// chosen and a password of 8 characters to put in them.
bool protectionSection(ScriptText& out, std::uint8_t address, int levelItem,
                       const std::string& password) {
    out.section({"Команды защиты и безопасности", "Protection and security commands"});
    out.comment({"Команда запроса уровня защиты", "Protection level request command"});
    out.read("50", 2);
    char answer[64];
    // This is a sample of the answer for the reader of the script, not a command. It carries the
    // corrected address: for D0 it shows "MODBUSIN=D0,0050,2,X;".
    std::snprintf(answer, sizeof answer, "MODBUSIN=%02X,0050,2,X;", address);
    out.line(std::string(app::tr2("//    Формат ответа: ", "//    Response format: ")) + answer);
    out.line(TextPair{
        "// где Х=0 - защиты нет, Х=1 - защита записи настроек, Х=2 - защита записи настроек "
        "и списка карт",
        "// where X=0 - no protection, X=1 - settings write protection, X=2 - settings and card "
        "list write protection"});
    // From here on the commands contain the password, so both conditions must hold before the
    // first of them is written. The false result reaches the caller as passwordIncluded.
    if (levelItem == 0 || password.size() != protection::kPasswordLength) return false;
    out.comment({"Временное снятие защиты", "Temporary protection removal"});
    out.write("50", protection::encodePresentPassword(password), kConfigTimeout);
    out.comment({"Восстановление защиты", "Protection restore"});
    // Restoring takes no password, only a zero register value, but it is still left out along with
    // the others when there is no usable password.
    out.write("5a", std::array<std::uint8_t, 2>{0, 0}, kConfigTimeout);
    out.comment({"Сбросить (стереть) уровень защиты и пароль",
                 "Reset (clear) protection level and password"});
    out.write("56", protection::encodeRemovePassword(password), kConfigTimeout);
    out.comment({"Установить уровень защиты и пароль", "Set protection level and password"});
    // levelItem is 1 or 2 here for the window's three choices, since 0 has already returned, and
    // it goes to the device as the level itself.
    out.write("52", protection::encodeSetProtection(static_cast<std::uint16_t>(levelItem), password),
              kConfigTimeout);
    return true;
}

void fuelConfigSection(ScriptText& out, const Bytes& block) {
    out.section({"Команды настройки конфигурации ", "Configuration commands"});
    out.comment({"Все регистры конфигурации", "All configuration registers"});
    // One write starting at register 32 sends the whole block; the lines after it offer the same
    // bytes register by register.
    out.write("32", block, kConfigTimeout);
    configLines(out, block, kFuelLines);
}

// Unlike the fuelling version it opens no section of its own, only a comment line, then follows
// the same pattern with the shorter table.
void readerConfigSection(ScriptText& out, const Bytes& block) {
    out.comment({"Все регистры конфигурации ", "All configuration registers"});
    out.write("32", block, kConfigTimeout);
    configLines(out, block, kReaderLines);
}

// The images of `count` cards from `first` on, `recordBytes` of each, back to back.
Bytes recordData(const std::vector<cards::CardImage>& images, std::size_t first, std::size_t count,
                 std::size_t recordBytes) {
    // The caller must keep first + count within the list and recordBytes within an image, as
    // neither is checked here. Only the leading recordBytes of each image are taken, so the same
    // images serve both record sizes.
    Bytes data;
    data.reserve(count * recordBytes);
    for (std::size_t k = first; k < first + count; ++k)
        data.insert(data.end(), images[k].begin(),
                    images[k].begin() + static_cast<std::ptrdiff_t>(recordBytes));
    return data;
}

// Expects at least one image; exportScript skips the call for an empty list. The layout chosen by
// surnames fixes both the record size and the records per line, and the record lines, the checksum
// and the template must all use that one size.
void cardSection(ScriptText& out, const ScriptExportInput& in,
                 const std::vector<cards::CardImage>& images, bool surnames) {
    const cards::RecordLayout layout = cards::recordLayout(surnames);
    const std::size_t size = layout.recordBytes;
    const std::size_t perLine = layout.recordsPerBlock;

    out.section({"Команды записи списка карт", "Card list write commands"});
    if (in.surnamesSupported) {
        out.comment(surnames ? TextPair{"Формат записи карт (с фамилиями)",
                                        "Card write format (with names)"}
                             : TextPair{"Формат записи карт (без фамилий)",
                                        "Card write format (without names)"});
        // The mode is written ahead of the records because their size depends on it. The two bytes
        // are one register, high byte first, so the value is 0 or 1. A device without surname
        // support gets no such line.
        out.write("2c",
                  std::array<std::uint8_t, 2>{0, surnames ? std::uint8_t{1} : std::uint8_t{0}},
                  kConfigTimeout);
    }
    out.comment(surnames ? TextPair{"Список карт c фамилиями", "Card list with names"}
                         : TextPair{"Список карт", "Card list"});
    // Records are addressed one register apart whatever their size. The lines always
    // write the current list: the old list is read only, and the header line below is
    // the current list's.
    for (std::size_t first = 0; first < images.size(); first += perLine) {
        // The last line may be shorter. With 10 cards and, say, 4 per line, the lines start at
        // records 0, 4 and 8 and hold 4, 4 and 2 cards.
        const std::size_t count = std::min(perLine, images.size() - first);
        out.write(registerText(cards::kCurrentList.firstRecord + static_cast<unsigned>(first)),
                  recordData(images, first, count, size), kListTimeout);
    }

    out.comment({"Время создания списка карт и их число", "Card list creation time and count"});
    cards::CardListHeader header;
    header.time = cards::headerTimeOf(in.now);
    header.count = static_cast<std::uint16_t>(images.size());
    // Computed over the same images and record size as the lines above, so that it describes
    // exactly the data they write.
    header.checksum = cards::cardListChecksum(images, size);
    out.write(registerText(cards::kCurrentList.header), cards::encodeCardListHeader(header),
              kListTimeout);

    // The tag reader's script ends with the header; the templates below are for the other types.
    if (in.typeCode == link::kTypeTagReader) return;
    out.separator();
    out.heading({"Команды удаления (XXXX=7602), добавления (XXXX=7603) и изменения (XXXX=7604)",
                 "Delete (XXXX=7602), add (XXXX=7603), and modify (XXXX=7604) commands"});
    if (surnames) out.heading({"c фамилиями", "with names"});
    out.separator();
    // XXXX stands where the register belongs, so the line cannot be sent until the user replaces
    // it; parseScript lists such lines apart from the commands. The data is one line's worth of
    // cards from the start of the list, as an example to edit.
    out.write("XXXX", recordData(images, 0, std::min(perLine, images.size()), size),
              kTemplateTimeout);
}

}  // namespace

// Clamps to the nearer end of the range. For a fuelling controller (D0..F9) a field of C5 becomes
// D0 and FA becomes F9, while E0 stays and leaves correctedField empty. The fallback address from
// the block is clamped in the same way, so the result is in range whichever source it came from.
ScriptAddress scriptAddress(ScriptFamily family, const std::string& field,
                            std::uint8_t blockAddress) {
    const bool fuel = family == ScriptFamily::FuelController;
    const std::uint8_t empty = fuel ? config::kDefaultFuelAddress : config::kDefaultReaderAddress;
    const AddressRange range = scriptAddressRange(family);
    ScriptAddress a;
    a.address = config::addressFromText(field, empty).value_or(blockAddress);
    if (a.address > range.highest || a.address < range.lowest) {
        a.address = a.address > range.highest ? range.highest : range.lowest;
        a.correctedField = config::addressText(a.address);
    }
    return a;
}

// Takes its input by value because it changes the block's address and moves the card list out.
std::optional<ScriptExportResult> exportScript(ScriptExportInput in) {
    const auto family = scriptFamilyOf(in.typeCode);
    if (!family) return std::nullopt;
    const bool fuel = *family == ScriptFamily::FuelController;
    // The block's variant must match the family, or the register table would be laid over a block
    // of the other kind.
    if (fuel != std::holds_alternative<config::FuelConfig>(in.block)) return std::nullopt;

    ScriptExportResult r;
    r.family = *family;
    r.fileName = scriptFileName(*family);
    const ScriptAddress address =
        scriptAddress(*family, in.addressField, config::portOf(in.block).address);
    r.address = address.address;
    r.correctedAddressField = address.correctedField;
    // Must come before encodeConfig, or the block would still carry the address from before the
    // correction.
    config::portOf(in.block).address = r.address;
    const Bytes block = config::encodeConfig(in.block);

    ScriptText out(r.address);
    if (fuel) {
        identifierSection(out, in.identifier);
        r.passwordIncluded = protectionSection(out, r.address, in.levelItem, in.password);
        fuelConfigSection(out, block);
    } else {
        readerConfigSection(out, block);
    }

    // A device that cannot store surnames gets its cards without them, as a card-list
    // write would send them.
    r.surnameMode = in.surnameMode && in.surnamesSupported;
    // in.cards is moved from here on, so cardSection gets the prepared images and must not read
    // the list through in. prepareCardImages works on r.cards itself, which is how the result
    // comes to hold the list as the window shows it afterwards.
    r.cards = std::move(in.cards);
    const std::vector<cards::CardImage> images = cards::prepareCardImages(r.cards, r.surnameMode);
    if (!images.empty()) cardSection(out, in, images, r.surnameMode);

    // Taken last, once every section has been appended.
    r.bytes = out.fileBytes();
    return r;
}

}  // namespace zr::scripts
