/*
 * Turns the text of a command script into a list of checked commands. parseScript cuts the file
 * into lines, parseLine sorts out comments and blanks, and parseCommand splits a command into
 * fields and runs the check functions over them. Each check returns nothing on success, after
 * storing its value through the reference, or a message on failure; the first message ends the
 * work on that line but not on the file. The fields are views into the caller's text, and only
 * data bytes and messages are copied out.
 */
#include "core/scripts/ScriptFile.h"

#include <optional>

#include "core/app/Language.h"
#include "core/platform/Cp1251.h"
#include "core/platform/HexText.h"
#include "core/platform/NumberText.h"
#include "core/scripts/Printed.h"

namespace zr::scripts {

namespace {

using app::tr2;

// Matched exactly, capitals included and with no blank before the equals sign.
constexpr std::string_view kWritePrefix = "MODBUSOUT=";
constexpr std::string_view kReadPrefix = "MODBUSIN=";
constexpr std::string_view kTemplateRegister = "XXXX";

// Taking '\r' as a blank makes CR LF files read the same as LF files. Text of blanks alone gives
// an empty view.
std::string_view trimmed(std::string_view text) {
    const char* blanks = " \t\r";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Empty fields are kept, so the count is the number of commas plus one: "D0,,2" gives three
// fields, and a trailing comma adds an empty one.
std::vector<std::string_view> fieldsOf(std::string_view text) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (std::size_t comma; (comma = text.find(',', start)) != std::string_view::npos;
         start = comma + 1)
        fields.push_back(trimmed(text.substr(start, comma - start)));
    fields.push_back(trimmed(text.substr(start)));
    return fields;
}

// A field quoted in a message: the file may be in either code page.
std::string shownText(std::string_view text) {
    // At most 40 bytes are quoted, so a long data field does not fill the message; the dots show
    // that something was cut.
    const std::string_view cut = text.substr(0, 40);
    const std::string shown =
        platform::isValidUtf8(cut) ? std::string(cut) : platform::cp1251ToUtf8(cut);
    return "\"" + shown + (text.size() > cut.size() ? "...\"" : "\"");
}

// The outcome of one line: a command, nothing to send, the template, or a problem.
struct LineOutcome {
    // At most one of the three members is set. With none set, the line was blank or a comment.
    std::optional<ScriptCommand> command;
    std::optional<std::string> problem;
    bool isTemplate = false;
};

LineOutcome problem(std::string message) {
    return {std::nullopt, std::move(message), false};
}

std::optional<std::string> checkAddress(std::string_view text, std::uint8_t& address) {
    const auto value = platform::parseHexDigits(text, 2);
    if (!value)
        return printed(tr2("адрес %s - не одна или две шестнадцатеричные цифры",
                           "the address %s is not 1 or 2 hexadecimal digits"),
                       shownText(text).c_str());
    // A write to the broadcast address gets no answer either, so the script could not tell whether
    // it worked.
    if (*value == 0)
        return tr2("адрес 00 - широковещательный, на него прибор не отвечает",
                   "address 00 is the broadcast address, to which no device answers");
    address = static_cast<std::uint8_t>(*value);
    return std::nullopt;
}

std::optional<std::string> checkRegister(std::string_view text, std::uint16_t& reg) {
    const auto value = platform::parseHexDigits(text, 4);
    if (!value)
        return printed(tr2("регистр %s - не от 1 до 4 шестнадцатеричных цифр",
                           "the register %s is not 1 to 4 hexadecimal digits"),
                       shownText(text).c_str());
    reg = static_cast<std::uint16_t>(*value);
    return std::nullopt;
}

// Needs the register already parsed, because it also checks where the range ends.
std::optional<std::string> checkCount(std::string_view text, std::uint16_t limit, std::uint16_t reg,
                                      std::uint16_t& count) {
    const auto value = platform::parseDecimalDigits(text, limit);
    // Registers are two bytes wide, so an odd count would split one.
    if (!value || *value == 0 || *value % 2 != 0)
        return printed(tr2("число байт %s - не чётное число от 2 до %d",
                           "the byte count %s is not an even number from 2 to %d"),
                       shownText(text).c_str(), int{limit});
    count = static_cast<std::uint16_t>(*value);
    // Computed as int, so it cannot wrap. From FFFE a count of 4 ends at FFFF and passes; a count
    // of 6 would end at 10000 and is refused.
    if (reg + count / 2 - 1 > 0xFFFF)
        return tr2("регистры выходят за FFFF", "the registers run past FFFF");
    return std::nullopt;
}

std::optional<std::string> checkTimeout(std::string_view text, std::chrono::milliseconds& t) {
    const auto value = platform::parseDecimalDigits(text, kMaxTimeoutMs);
    if (!value || *value == 0)
        return printed(tr2("время ожидания %s - не число миллисекунд от 1 до %d",
                           "the time-out %s is not a number of milliseconds from 1 to %d"),
                       shownText(text).c_str(), kMaxTimeoutMs);
    t = std::chrono::milliseconds(*value);
    return std::nullopt;
}

std::optional<std::string> checkData(std::string_view text, std::uint16_t count,
                                     std::vector<std::uint8_t>& data) {
    // The length is compared first, so a wrong count is reported as such rather than as bad
    // digits. A byte count of 2 needs four digits, such as 0001.
    if (text.size() != 2u * count)
        return printed(tr2("в данных %d шестнадцатеричных цифр, а число байт требует %d",
                           "the data has %d hexadecimal digits where the byte count asks for %d"),
                       static_cast<int>(text.size()), 2 * count);
    auto bytes = platform::parseHex(text);
    if (!bytes)
        return printed(
            tr2("данные %s - не шестнадцатеричные цифры", "the data %s is not hexadecimal digits"),
            shownText(text).c_str());
    data = std::move(*bytes);
    return std::nullopt;
}

LineOutcome parseCommand(std::string_view text, bool write) {
    std::string_view body = text.substr((write ? kWritePrefix : kReadPrefix).size());
    // The closing semicolon is optional, and just one is removed. A blank before it is trimmed
    // with the last field.
    if (body.ends_with(';')) body.remove_suffix(1);
    const std::vector<std::string_view> f = fieldsOf(body);
    ScriptCommand c;
    c.kind = write ? ScriptCommandKind::Write : ScriptCommandKind::Read;
    // The number of fields is checked before any is used, which makes the indexing below valid.
    if (write && f.size() != 5)
        return problem(printed(tr2("команда записи - это 5 полей (адрес, регистр, число байт, "
                                   "время ожидания, данные), а в строке %d",
                                   "a write takes 5 fields (address, register, byte count, "
                                   "time-out, data); this line has %d"),
                               static_cast<int>(f.size())));
    if (!write && f.size() != 3 && f.size() != 4)
        return problem(printed(tr2("команда чтения - это 3 поля (адрес, регистр, число байт) "
                                   "и, для проверки ответа, данные; а в строке %d",
                                   "a read takes 3 fields (address, register, byte count) and, "
                                   "to check the answer, the data; this line has %d"),
                               static_cast<int>(f.size())));
    if (auto p = checkAddress(f[0], c.address)) return problem(*p);
    // Only a write can be a template; a read with XXXX fails the register check. For a template
    // c.reg stays 0, so the range check in checkCount has nothing to refuse.
    const bool isTemplate = write && f[1] == kTemplateRegister;
    if (!isTemplate)
        if (auto p = checkRegister(f[1], c.reg)) return problem(*p);
    if (auto p = checkCount(f[2], write ? kMaxWriteBytes : kMaxReadBytes, c.reg, c.byteCount))
        return problem(*p);
    // Stands for reads; a write replaces it with its own time-out just below.
    c.timeout = kReadTimeout;
    if (write)
        if (auto p = checkTimeout(f[3], c.timeout)) return problem(*p);
    // The data is the last field in both forms: the fifth of a write, the fourth of a read that
    // checks its answer.
    if (write || f.size() == 4)
        if (auto p = checkData(f.back(), c.byteCount, c.data)) return problem(*p);
    // Comes after the checks, so a template with a wrong address, count or data is reported as a
    // problem instead.
    if (isTemplate) return {std::nullopt, std::nullopt, true};
    return {std::move(c), std::nullopt, false};
}

LineOutcome parseLine(std::string_view text) {
    if (text.empty() || text.starts_with("//")) return {};
    if (text.starts_with(kWritePrefix)) return parseCommand(text, true);
    if (text.starts_with(kReadPrefix)) return parseCommand(text, false);
    return problem(tr2("не команда MODBUSOUT= или MODBUSIN= и не комментарий //",
                       "neither a MODBUSOUT= or MODBUSIN= command nor a // comment"));
}

}  // namespace

// Goes on after a bad line, so one pass reports the problems of the whole file. Good commands are
// kept beside the problems, and a filled command list therefore does not mean that ok() holds.
ParsedScript parseScript(std::string_view file) {
    ParsedScript script;
    // An editor may have saved the file as UTF-8 with a byte-order mark.
    if (file.starts_with("\xEF\xBB\xBF")) file.remove_prefix(3);
    int number = 0;
    std::size_t start = 0;
    while (start < file.size()) {
        std::size_t end = file.find('\n', start);
        // The last line may lack a line feed.
        if (end == std::string_view::npos) end = file.size();
        ++number;
        LineOutcome outcome = parseLine(trimmed(file.substr(start, end - start)));
        if (outcome.command) {
            // The line number is known only here, since parseLine sees one line at a time. Blank
            // and comment lines are counted too, so it matches what an editor shows.
            outcome.command->line = number;
            script.commands.push_back(std::move(*outcome.command));
        } else if (outcome.problem) {
            script.problems.push_back({number, std::move(*outcome.problem)});
        } else if (outcome.isTemplate) {
            script.templateLines.push_back(number);
        }
        // Steps over the line feed. After the last line start reaches or passes the size, which
        // ends the loop without an extra empty line.
        start = end + 1;
    }
    return script;
}

}  // namespace zr::scripts
