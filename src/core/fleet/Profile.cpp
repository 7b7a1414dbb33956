/*
 * Reads a profile, a text of name=value lines, into settings that can be put on devices of one
 * family. readProfile works line by line and stops at the first error. Names with a meaning of
 * their own are handled one by one, and any other name must be a configuration field. Fields that
 * only one family has narrow the profile to it, so a mix of both is refused wherever the second
 * one appears. Once all lines are in, the assignments are tried together against a block of that
 * family. profileFits later matches the result to a device's type.
 */
#include "core/fleet/Profile.h"

#include <set>

#include "core/app/Language.h"
#include "core/config/ConfigFields.h"
#include "core/config/UserString.h"
#include "core/platform/Cp1251.h"

namespace zr::fleet {

using app::tr2;

namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    // '\r' is cut at the end only, which is where a line with Windows line ends leaves it after
    // the split at '\n'.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// Narrows the profile's family to `family`; false when it was set to the other one.
bool narrow(std::optional<BlockFamily>& current, BlockFamily family) {
    // The first call sets the family and later calls may only repeat it.
    if (current && *current != family) return false;
    current = family;
    return true;
}

}  // namespace

std::optional<Profile> readProfile(std::string_view text, std::string& error) {
    // Skips a UTF-8 byte order mark, which would otherwise become part of the first name.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    if (!platform::isValidUtf8(text)) {
        error = tr2("Профиль: текст не в UTF-8", "Profile: the text is not UTF-8");
        return std::nullopt;
    }
    Profile p;
    std::set<std::string, std::less<>> seen;
    int lineNumber = 0;
    // Takes `lineNumber` by reference, so the message names the line being read when it is called.
    const auto fail = [&](const std::string& what) {
        error = tr2("Профиль, строка ", "Profile, line ") + std::to_string(lineNumber) + ": " + what;
        return std::nullopt;
    };
    while (!text.empty()) {
        ++lineNumber;
        const auto end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        // The last line may lack its '\n'; the rest then becomes empty and the loop ends.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line.front() == '#') continue;
        // Splits at the first '=', so a value may hold further ones. As the line is already
        // trimmed, an '=' not at 0 also means the name is not empty.
        const auto equals = line.find('=');
        if (equals == std::string_view::npos || equals == 0)
            return fail(tr2("ожидается имя=значение", "expected name=value"));
        const std::string name(trimmed(line.substr(0, equals)));
        const std::string value(trimmed(line.substr(equals + 1)));
        // Runs before the name is looked at, so a repeat is refused for special names and fields
        // alike, even with the same value.
        if (!seen.insert(name).second) return fail(name + tr2(" задано дважды", " is given twice"));
        if (name == "Family") {
            if (value != "controller" && value != "reader")
                return fail(tr2("Family - это controller или reader",
                                "Family is controller or reader"));
            if (!narrow(p.family, value == "controller" ? BlockFamily::Fuel : BlockFamily::Reader))
                return fail(tr2("поля профиля - другого семейства",
                                "the profile's fields are of the other family"));
        } else if (name == "UserString") {
            // Converting there and back shows whether the code page holds every character: one it
            // lacks does not come back the same. The length is taken from `raw`, where a Cyrillic
            // letter is one byte and not the two it has in UTF-8.
            const std::string raw = platform::utf8ToCp1251(value);
            if (platform::cp1251ToUtf8(raw) != value || raw.size() > config::kUserStringMaxLength)
                return fail(tr2("идентификатор - не более 64 символов кириллической кодовой страницы",
                                "the identifier takes at most 64 characters of the Cyrillic code page"));
            if (!narrow(p.family, BlockFamily::Fuel))
                return fail(tr2("идентификатор есть только у контроллеров заправки",
                                "only fuelling controllers hold an identifier"));
            p.identifier = value;
        } else if (name == "LevelDefence") {
            if (value != "0" && value != "1" && value != "2")
                return fail(tr2("LevelDefence - это 0, 1 или 2", "LevelDefence is 0, 1 or 2"));
            if (!narrow(p.family, BlockFamily::Fuel))
                return fail(tr2("защиту имеют только контроллеры заправки",
                                "only fuelling controllers have protection"));
            p.protectionLevel = static_cast<std::uint16_t>(value[0] - '0');
        } else if (name == "WhithFamily") {
            if (value != "0" && value != "1")
                return fail(tr2("WhithFamily - это 0 или 1", "WhithFamily is 0 or 1"));
            p.surnameMode = value == "1";
        } else if (name == "CardList") {
            if (value.empty()) return fail(tr2("CardList - это файл", "CardList is a file"));
            p.cardListFile = value;
        } else {
            // A name that neither family knows is an error. One that both know leaves the family
            // open.
            const config::FieldFamilies families = config::familiesOfField(name);
            if (!families.fuel && !families.reader)
                return fail(tr2("нет такого поля: ", "no such field: ") + name);
            std::string why;
            const std::string assignment = name + "=" + value;
            if (!config::checkConfigField(assignment, why)) return fail(why);
            if (families.fuel != families.reader &&
                !narrow(p.family, families.fuel ? BlockFamily::Fuel : BlockFamily::Reader))
                return fail(name + tr2(" - поле другого семейства приборов",
                                       " is a field of the other family of devices"));
            p.assignments.push_back(assignment);
        }
    }
    // A value that only the other family's list takes (a reader's output mode 17 is no
    // fuel controller's) is refused once the family is known.
    if (p.family) {
        // A scratch block with default values: it only serves to have each assignment accepted or
        // refused, and is then dropped. A profile without a family skips this, having only fields
        // common to both.
        config::DeviceConfig block = *p.family == BlockFamily::Fuel
                                         ? config::DeviceConfig(config::FuelConfig{})
                                         : config::DeviceConfig(config::ReaderConfig{});
        for (const auto& assignment : p.assignments) {
            std::string why;
            if (!config::setConfigField(block, assignment, why)) {
                lineNumber = 0;
                error = tr2("Профиль: ", "Profile: ") + why;
                return std::nullopt;
            }
        }
    }
    return p;
}

// A profile that names no family fits any device of a known one. A type code without a family fits
// no profile.
bool profileFits(const Profile& profile, std::uint8_t typeCode) {
    const auto family = blockFamilyOf(typeCode);
    return family && (!profile.family || *profile.family == *family);
}

}  // namespace zr::fleet
