/*
 * Builds a command script and writes it to a file, taking the values from a connected device or
 * from the family's starting values. runExport parses the arguments first, fills a
 * ScriptExportInput through readDevice or startingBlock, lets applyOptions replace single values,
 * settles the password, and passes the result to exportScript. The type code has to be in place
 * before the rest, because the block layout, the card format and the options allowed all follow
 * from it. The output file is touched only at the end.
 */
#include "cli/commands/ExportCommands.h"

#include <filesystem>
#include <iostream>
#include <optional>

#include "cli/DeviceAccess.h"
#include "cli/TerminalProgress.h"
#include "core/app/Language.h"
#include "core/cards/CardFileImport.h"
#include "core/cards/CardNumber.h"
#include "core/cards/CardTransfer.h"
#include "core/config/ConfigReader.h"
#include "core/config/PageToConfig.h"
#include "core/config/TextFields.h"
#include "core/link/DeviceType.h"
#include "core/platform/AtomicFile.h"
#include "core/platform/Cp1251.h"
#include "core/platform/NumberText.h"
#include "core/platform/Paths.h"
#include "core/scripts/ScriptExport.h"
#include "core/protection/ProtectionData.h"
#include "core/config/UserString.h"

namespace zr::cli {

namespace {

using app::tr2;

// An empty optional means the option was not given, which leaves the value from the device or the
// starting values alone. This keeps "--level 0" apart from no --level at all.
struct ExportOptions {
    std::optional<std::uint8_t> typeCode;  // --family: a type of that family
    // Only checked to be hexadecimal while parsing. The length depends on the family, which with
    // --port is known only after the device is read, so applyOptions checks it.
    std::optional<std::vector<std::uint8_t>> configRaw;
    std::string cardsFile;
    std::optional<int> level;
    std::optional<std::string> password;  // as given: the password, or "-"
    PasswordOptions passwordOptions;
    std::optional<std::string> identifier;
    std::optional<bool> names;
    std::string out;
};

// One type code stands for its whole family here, so the result is fit for choosing a layout or
// comparing families, not for naming a particular device.
std::optional<std::uint8_t> typeOfFamily(const std::string& name) {
    if (name == "reader") return link::kTypeVaza;
    if (name == "controller") return link::kTypeDoze;
    if (name == "tag") return link::kTypeTagReader;
    return std::nullopt;
}

// Returns false so that a check and its message fit in one expression, as in "return level ||
// usage(...)".
bool usage(const std::string& message) {
    std::cerr << "zrctl: " << message << "\n";
    return false;
}

// The same for functions that return the options.
std::optional<ExportOptions> refused(const std::string& message) {
    usage(message);
    return std::nullopt;
}

// Handles the option at i and moves i onto its value if it has one; the caller's loop then steps
// to the next option. False means the message has already been printed.
bool parseOption(const std::vector<std::string>& args, std::size_t& i, ExportOptions& o) {
    const std::string& a = args[i];
    if (a == "--names" || a == "--no-names") {
        o.names = a == "--names";
        return true;
    }
    if (i + 1 >= args.size()) return usage(a + " needs a value");
    const std::string& v = args[++i];
    if (a == "--family") {
        o.typeCode = typeOfFamily(v);
        return o.typeCode || usage("--family takes reader, controller or tag");
    }
    if (a == "--config-raw") {
        o.configRaw = parseHexBytes(v);
        return o.configRaw || usage("--config-raw takes the block as hexadecimal bytes");
    }
    if (a == "--level") {
        // The second argument is the upper limit: "2" is taken, while "3" gives an empty result
        // and the usage message.
        const auto level = platform::parseDecimalDigits(v, 2);
        if (level) o.level = static_cast<int>(*level);
        return level || usage("--level takes 0, 1 or 2");
    }
    if (a == "--cards")
        o.cardsFile = v;
    else if (a == "--password")
        o.password = v;
    else if (a == "--id")
        o.identifier = v;
    else if (a == "--out")
        o.out = v;
    else
        return usage("unexpected argument " + a);
    return true;
}

std::optional<ExportOptions> parseExport(std::vector<std::string> args, bool withPort) {
    ExportOptions o;
    std::string error;
    // Takes the password options out of args first, so parseOption does not meet them as
    // unexpected words.
    if (!takePasswordOptions(args, o.passwordOptions, error)) return refused(error);
    // Set before the loop, so an explicit --password overwrites it.
    if (o.passwordOptions.fromStdin && !o.password) o.password = "-";
    const auto [words, operands] = splitAtEndOfOptions(args);
    if (!operands.empty()) return refused("unexpected argument " + operands.front());
    for (std::size_t i = 0; i < words.size(); ++i)
        if (!parseOption(words, i, o)) return std::nullopt;
    if (o.out.empty()) return refused("--out FILE is missing");
    // With a port the device tells its own type; without one only --family can.
    if (!withPort && !o.typeCode)
        return refused("--family is needed when no device is read (--port)");
    // The identifier field takes 64 characters, one byte each in the device.
    if (o.identifier &&
        platform::utf8ToCp1251(*o.identifier).size() > config::kUserStringMaxLength)
        return refused("--id takes at most 64 characters");
    return o;
}

bool isFuel(std::uint8_t typeCode) {
    return link::familyOf(typeCode) == link::Family::FuelController;
}

// The settings page as the program starts, with the family's address in the field.
config::DeviceConfig startingBlock(std::uint8_t typeCode) {
    // The fuelling block is built from default pages as they are, while the reader's page needs
    // its address field filled in first.
    if (isFuel(typeCode)) return config::buildFuelConfig({}, {}, false);
    config::ReaderSettingsPage page;
    page.port.edModBusAddrCR = config::addressText(config::kDefaultReaderAddress);
    return config::buildReaderConfig(page, {}, false);
}

// What the window would hold after connecting to the device: its configuration,
// identifier, protection level, card list and surname mode.
bool readDevice(CliContext& c, const ExportOptions& o, scripts::ScriptExportInput& in,
                protection::PasswordContext& password) {
    const auto device = identifyDevice(c);
    if (!device) return false;
    const link::DeviceIdentity& id = device->identity;
    // Compared by script family and not by type code, because --family holds just one type of the
    // family and the device may be another of the same family.
    if (o.typeCode &&
        scripts::scriptFamilyOf(*o.typeCode) != scripts::scriptFamilyOf(id.typeCode)) {
        c.log.error(tr2("Прибор другого семейства, чем задано в --family",
                        "The device is not of the family --family names"));
        return false;
    }
    in.typeCode = id.typeCode;
    const bool fuel = isFuel(id.typeCode);
    const link::DeviceFeatures& f = device->features;
    // The identifier is asked for only when a fuelling controller has both features; otherwise it
    // stays empty.
    const bool hasUserString = fuel && f.protection && f.userString;
    const auto read = config::readConfiguration(
        c.link, c.log, {id.typeCode, c.speedIndex(), false, hasUserString});
    if (!read.ok()) return false;
    in.block = *read.image;
    // The address is held twice, in the block and as field text, and the two have to agree.
    // applyOptions renews the text in the same way when it replaces the block.
    in.addressField = config::addressText(config::portOf(in.block).address);
    in.identifier = read.userString.value_or("");

    auto& clock = platform::Clock::system();
    // Without protection the level is not asked for and levelItem keeps its initial value.
    if (fuel && f.protection) {
        const auto level = protection::readProtectionLevel(c.link, clock);
        if (!level) {
            c.log.error(tr2("Уровень защиты не прочитан", "The protection level was not read"));
            return false;
        }
        in.levelItem = protection::levelItem(*level);
    }
    // Handed back to runExport, which uses it as it stands unless --password or --password-stdin
    // was given.
    password = passwordContext(*device, o.passwordOptions);

    cards::ReadCardsInput cardsIn;
    // An unread version counts as no surname support, whatever the feature flag says.
    cardsIn.surnamesSupported = device->versionRead && f.surnames;
    TerminalProgress progress;
    const auto list = cards::readCardList(c.link, clock, c.log, progress, cardsIn);
    // A list without its header or with a wrong checksum fails the whole export, as its cards
    // could be incomplete or wrong.
    if (!list.headerRead || !list.checksumMatched) return false;
    in.cards = list.cards;
    in.surnamesSupported = cardsIn.surnamesSupported;
    in.surnameMode = list.surnameMode;
    return true;
}

// Replaces the whole card list with the file's; nothing is merged with cards read from the device.
// It needs the final type code and block in the input.
bool importCards(CliContext& c, const std::string& path, scripts::ScriptExportInput& in) {
    std::string bytes;
    if (!platform::readWholeFile(path, bytes)) {
        c.log.error(tr2("Не удалось открыть файл ", "Cannot open file ") + path);
        return false;
    }
    cards::CardFileContext context;
    context.fuelController = isFuel(in.typeCode);
    // Supplies the card format from the configuration block, so a block given with --config-raw
    // affects how the file is read.
    context.defaultFormat = cards::defaultCardFormat(
        config::shownCardFormat(config::cardsOf(in.block).cardFormat), in.typeCode);
    auto list = cards::importCardFile(cards::cardFileKindOf(path, bytes), bytes, context, c.log);
    if (!list) {
        c.log.error(tr2("Файл пустой", "File is empty"));
        return false;
    }
    in.cards = std::move(*list);
    return true;
}

// The options given replace what the device holds (or the starting values). Returns
// the exit code of a refusal, or kExitOk.
int applyOptions(CliContext& c, const ExportOptions& o, scripts::ScriptExportInput& in) {
    // For other families "--level 0" passes, since value_or(0) makes it equal to no level, while
    // "--level 1" and any --id are refused.
    if (!isFuel(in.typeCode) && (o.identifier || o.level.value_or(0) != 0)) {
        usage("--id and --level are for fuelling controllers");
        return kExitUsage;
    }
    if (o.configRaw) {
        // Decoded with the layout of the type now in force: the device's own with --port,
        // otherwise the one --family chose.
        const auto block = config::decodeConfig(config::blockLayoutOf(in.typeCode), *o.configRaw);
        if (!block) {
            usage("--config-raw takes " + std::to_string(config::blockLength(in.typeCode)) +
                  " bytes for this family, not " + std::to_string(o.configRaw->size()));
            return kExitUsage;
        }
        in.block = *block;
        in.addressField = config::addressText(config::portOf(in.block).address);
    }
    // Has to come after the block is replaced, because importCards reads the card format from it.
    if (!o.cardsFile.empty() && !importCards(c, o.cardsFile, in)) return kExitFailure;
    if (o.identifier) in.identifier = *o.identifier;
    if (o.level) in.levelItem = *o.level;
    if (o.names) in.surnameMode = *o.names;
    // Only a notice: the export goes on and the exit code stays kExitOk.
    if (in.surnameMode && !in.surnamesSupported)
        c.log.error(tr2("Прибор не хранит фамилии: карты записываются без них",
                        "The device stores no names: the cards are written without them"));
    return kExitOk;
}

}  // namespace

int runExport(CliContext& c, const std::vector<std::string>& args) {
    const bool withPort = !c.options.port.empty();
    const auto o = parseExport(args, withPort);
    if (!o) return kExitUsage;

    scripts::ScriptExportInput in;
    protection::PasswordContext password;
    if (withPort) {
        if (!readDevice(c, *o, in, password)) return kExitFailure;
    } else {
        // Without a port parseExport has made sure that a type is given, so the dereference holds.
        in.typeCode = *o->typeCode;
        in.block = startingBlock(in.typeCode);
        in.addressField = config::addressText(config::portOf(in.block).address);
    }
    // The refusal can be a usage error or a failure, so its code is passed on unchanged.
    if (const int refusal = applyOptions(c, *o, in); refusal != kExitOk) return refusal;
    // There are three cases. A password given on the command line replaces both fields, even after
    // a device was read. With neither password nor port, passwordFrom is asked without a value.
    // With a port and no password, the context made in readDevice stays.
    if (o->password) {
        password.passwordField = passwordFrom(o->password);
        password.currentPassword = password.passwordField;
    } else if (!withPort) {
        password.passwordField = passwordFrom(std::nullopt);
    }
    in.password = protection::resolvePassword(password).currentPassword;
    in.now = platform::Clock::system().wallNow();
    // Copied before the input is moved into exportScript, because the checks below still need them
    // and must not read the moved-from object.
    const bool fuel = isFuel(in.typeCode);
    const int level = in.levelItem;

    const auto script = scripts::exportScript(std::move(in));
    if (!script) return kExitFailure;
    // A corrected address does not stop the export; the user is told which one the commands carry.
    if (script->correctedAddressField)
        c.log.error(tr2("Адрес вне диапазона семейства: в командах ",
                        "The address is outside the family's range; the commands use ") +
                    *script->correctedAddressField);
    if (fuel && level != 0 && !script->passwordIncluded)
        c.log.error(tr2("Нет пароля из 8 символов: команды с паролем не записаны",
                        "No 8-character password: the commands that carry it are left out"));
    // A file that carries the password is the user's alone.
    const auto access =
        script->passwordIncluded ? platform::FileAccess::OwnerOnly : platform::FileAccess::Shared;
    std::string error;
    if (!platform::writeFileAtomically(o->out, script->bytes, &error, access)) {
        c.log.error(tr2("Не удалось записать файл ", "Cannot write file ") + o->out + ": " + error);
        return kExitFailure;
    }
    // The whole path: a relative name alone would not tell where it went.
    std::error_code ec;
    // If the absolute path cannot be formed, ec is set and the name is printed as the user gave
    // it.
    const auto full = std::filesystem::absolute(platform::pathFromUtf8(o->out), ec);
    std::cout << "file=" << (ec ? o->out : platform::utf8Of(full)) << "\n"
              << "address=" << config::addressText(script->address) << "\n"
              << "cards=" << script->cards.size() << "\n";
    return kExitOk;
}

}  // namespace zr::cli
