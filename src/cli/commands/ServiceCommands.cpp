/*
 * Sets, removes and reports a device's protection, and reads or writes its identifier. Arguments
 * are settled before the device is approached, so a mistyped command costs no exchange. The
 * protect commands all pass through protectedDevice, which identifies the device and turns away
 * one without the feature. Values a script may want go to standard output as key=value lines,
 * while reasons for a failure go to the log or standard error.
 */
#include "cli/commands/ServiceCommands.h"

#include <iostream>

#include "cli/DeviceAccess.h"
#include "core/app/Language.h"
#include "core/platform/Clock.h"
#include "core/platform/Cp1251.h"
#include "core/protection/PasswordRules.h"
#include "core/protection/Protection.h"
#include "core/protection/ProtectionCommands.h"
#include "core/config/UserString.h"

namespace zr::cli {

using app::tr2;

namespace {

// Setting protection uses the serial number from the identity returned; the other commands use the
// call only as a gate.
std::optional<link::DeviceIdentity> protectedDevice(CliContext& c) {
    const auto device = identifyDevice(c);
    if (!device) return std::nullopt;
    if (!device->features.protection) {
        c.log.error(tr2("Прибор не поддерживает защиту", "The device has no protection"));
        return std::nullopt;
    }
    return device->identity;
}

// The level box's entry as the page shows it after reading the level; nullopt when the
// level could not be read.
std::optional<int> currentLevelItem(CliContext& c) {
    // The device's own level is translated by levelItem, because the request and reset commands
    // are given the box entry. The "level" command prints the untranslated value instead.
    const auto level = protection::readProtectionLevel(c.link, platform::Clock::system());
    if (!level) c.log.error(tr2("Уровень защиты не считан", "Protection level was not read"));
    return level ? std::optional<int>(protection::levelItem(*level)) : std::nullopt;
}

// An index past the end means that no password was typed, and passwordFrom then looks elsewhere:
// "protect remove" alone gives one word, so index 1 is absent. The form is checked whatever the
// source. Call it once per command, since a "-" uses up standard input.
std::optional<std::string> passwordArgument(const std::vector<std::string>& args, std::size_t at) {
    const std::string password =
        passwordFrom(at < args.size() ? std::optional(args[at]) : std::nullopt);
    if (protection::isWellFormedPassword(password)) return password;
    std::cerr << "zrctl: the password takes 8 Latin letters or digits\n";
    return std::nullopt;
}

int exitOf(const protection::ProtectionCommandResult& r) {
    return r.done() ? kExitOk : kExitFailure;
}

int protectSet(CliContext& c, const std::vector<std::string>& args) {
    // The list still begins with "set", which is dropped here, so the level is rest[0] and the
    // password rest[1].
    std::vector<std::string> rest(args.begin() + 1, args.end());
    PasswordOptions options;
    std::string error;
    // Options are taken out while the end-of-options mark is still there; dropping the mark first
    // would lose the border between options and operands.
    if (!takePasswordOptions(rest, options, error)) return kExitUsage;
    rest = withoutEndOfOptions(rest);
    // The level is compared as text, so "01" and "2x" are refused, and the later stoi can only
    // yield 1 or 2.
    if (rest.empty() || rest.size() > 2 || (rest[0] != "1" && rest[0] != "2")) return kExitUsage;
    // A malformed password is treated as a usage error, before the device is identified.
    const auto password = passwordArgument(rest, 1);
    if (!password) return kExitUsage;
    const auto device = protectedDevice(c);
    if (!device) return kExitFailure;
    const protection::SetProtectionInput in{std::stoi(rest[0]), *password, options.folder,
                                          device->serial};
    const auto r = protection::setProtection(c.link, platform::Clock::system(), c.log, in);
    // The device is protected now, with a password nobody may find again: a script must
    // not take that for plain success.
    if (r.done() && r.passwordNotRecorded) {
        c.log.error(tr2("Прибор защищён; запишите пароль сами",
                        "The device is protected now; keep the password yourself"));
        return kExitFailure;
    }
    return exitOf(r);
}

int protectRemove(CliContext& c, const std::vector<std::string>& args) {
    // The list holds "remove" itself and at most one password.
    if (args.size() > 2) return kExitUsage;
    const auto password = passwordArgument(args, 1);
    if (!password) return kExitUsage;
    if (!protectedDevice(c)) return kExitFailure;
    return exitOf(
        protection::removeProtection(c.link, platform::Clock::system(), c.log, *password, *password));
}

int protectRequest(CliContext& c) {
    if (!protectedDevice(c)) return kExitFailure;
    // The level is read afresh because the key request depends on the current entry; without it no
    // key is asked for.
    const auto item = currentLevelItem(c);
    if (!item) return kExitFailure;
    const auto r = protection::readRequestKey(c.link, c.log, *item);
    // This outcome returns without a message being added here; other failures get the general one
    // below.
    if (r.outcome == protection::CommandOutcome::NotAllowed) return kExitFailure;
    if (!r.done()) {
        c.log.error(tr2("Ключ устройства не считан", "The device key was not read"));
        return kExitFailure;
    }
    std::cout << "request=" << r.requestKey << "\n";
    return kExitOk;
}

// The response key is passed on exactly as typed. As with the request, the current level has to be
// read first.
int protectReset(CliContext& c, const std::string& responseKey) {
    if (!protectedDevice(c)) return kExitFailure;
    const auto item = currentLevelItem(c);
    if (!item) return kExitFailure;
    return exitOf(protection::removeWithResponseKey(c.link, c.log, *item, responseKey));
}

}  // namespace

int runProtect(CliContext& c, const std::vector<std::string>& words) {
    if (words.empty()) return kExitUsage;
    // "set" takes options of its own; the others take operands only.
    if (words[0] == "set") return protectSet(c, words);
    // From here on the words are counted exactly, so a surplus one, as in "level 1", falls through
    // to the usage error. "remove" checks its own count because its password is optional.
    const auto args = withoutEndOfOptions(words);
    const std::string& what = args[0];
    if (what == "level" && args.size() == 1) {
        if (!protectedDevice(c)) return kExitFailure;
        const auto level = protection::readProtectionLevel(c.link, platform::Clock::system());
        if (!level) {
            c.log.error(tr2("Уровень защиты не считан", "Protection level was not read"));
            return kExitFailure;
        }
        std::cout << "level=" << *level << "\n";
        return kExitOk;
    }
    if (what == "remove") return protectRemove(c, args);
    if (what == "request" && args.size() == 1) return protectRequest(c);
    if (what == "reset" && args.size() == 2) return protectReset(c, args[1]);
    return kExitUsage;
}

int runId(CliContext& c, const std::vector<std::string>& args) {
    if (args.empty()) return kExitUsage;
    if (args[0] == "read" && withoutEndOfOptions(args).size() == 1) {
        // Reading needs only a device that answers; its identity is not used further.
        if (!identifyDevice(c)) return kExitFailure;
        const auto text =
            config::readUserString(c.link, c.log, config::UserStringReader::Button);
        if (!text) {
            c.log.error(tr2("Идентификатор не считан", "Identifier was not read"));
            return kExitFailure;
        }
        std::cout << "id=" << *text << "\n";
        return kExitOk;
    }
    if (args[0] != "write") return kExitUsage;
    std::vector<std::string> rest(args.begin() + 1, args.end());
    PasswordOptions options;
    std::string error;
    if (!takePasswordOptions(rest, options, error)) return kExitUsage;
    rest = withoutEndOfOptions(rest);
    if (rest.size() != 1) return kExitUsage;
    // The text is converted to the Cyrillic code page and back. A character the page lacks does
    // not survive the round trip, so the text is refused and not stored altered. The length is
    // counted in converted bytes: 64 Cyrillic letters take 128 bytes in UTF-8 but 64 here, and
    // fit.
    const std::string raw = platform::utf8ToCp1251(rest[0]);
    if (platform::cp1251ToUtf8(raw) != rest[0] || raw.size() > config::kUserStringMaxLength) {
        std::cerr
            << "zrctl: the identifier takes at most 64 characters of the Cyrillic code page\n";
        return kExitUsage;
    }
    const auto device = identifyDevice(c);
    if (!device) return kExitFailure;
    const link::DeviceIdentity& id = device->identity;
    // Tested before the write, so another kind of device gets a clear reason and is sent no
    // identifier.
    if (link::familyOf(id.typeCode) != link::Family::FuelController) {
        c.log.error(tr2("Идентификатор есть только у контроллеров заправки",
                        "Only fuelling controllers hold an identifier"));
        return kExitFailure;
    }
    // The text goes in as UTF-8, as it was typed; the converted copy served only the check above.
    const auto r = config::writeUserString(c.link, platform::Clock::system(), c.log, id.typeCode,
                                             rest[0], passwordContext(*device, options));
    return r.written ? kExitOk : kExitFailure;
}

}  // namespace zr::cli
