/*
 * Carries out the card commands: reading a device's card list into a file or JSON, writing a card
 * file into a device, converting between card files, and showing one card number in its different
 * forms. Each command parses its words first and returns the usage code before a file or device is
 * touched. Commands that use a device identify it next, because its type and features decide how
 * numbers are read and whether names are handled. Reading and converting share one output
 * function, writing and converting one import function.
 */
#include "cli/commands/CardCommands.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>

#include "cli/DeviceAccess.h"
#include "cli/JsonOutput.h"
#include "cli/TerminalProgress.h"
#include "core/app/Language.h"
#include "core/cards/CardCells.h"
#include "core/cards/CardFileImport.h"
#include "core/cards/CardListFile.h"
#include "core/cards/CardNumber.h"
#include "core/cards/CardTransfer.h"
#include "core/cards/ProList.h"
#include "core/cards/SurnameMode.h"
#include "core/config/ConfigReader.h"
#include "core/link/DeviceType.h"
#include "core/platform/AtomicFile.h"
#include "core/platform/Clock.h"

namespace zr::cli {

using namespace cards;
using app::tr2;

namespace {

// Accepts exactly one digit from 0 to `last`, which must itself be a single digit. With last = 4,
// "4" gives 4, while "5", "10" and an empty text give nothing.
std::optional<int> formatArgument(const std::string& text, int last) {
    if (text.size() != 1 || text[0] < '0' || text[0] > '0' + last) return std::nullopt;
    return text[0] - '0';
}

// Whether a text that read as 0 really is a zero rather than no number at all.
bool spellsZero(const std::string& text) {
    // Two conditions are needed: no characters other than zeros, signs, separators and prefixes,
    // and at least one zero. "0x00" passes, "-" fails for want of a zero, and "zz" fails on its
    // letters.
    return text.find_first_not_of("0.+-xX$ ") == std::string::npos &&
           text.find('0') != std::string::npos;
}

// Logs the failure itself, so callers only have to return the failure code.
bool readInput(CliContext& c, const std::string& path, std::string& bytes) {
    if (platform::readWholeFile(path, bytes)) return true;
    c.log.error(tr2("Не удалось открыть файл ", "Cannot open file ") + path);
    return false;
}

bool isProListName(const std::string& path) {
    std::string name = std::filesystem::path(path).filename().string();
    // The cast to unsigned char matters: tolower is undefined for negative values, which bytes of
    // a non-ASCII file name can be where char is signed.
    for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return name == "cardlistpro.csv";
}

// The file name alone chooses the format: the server software's list for its own name in upper or
// lower case, a card list file for anything else. The content is built in full before the file is
// written.
bool writeOutput(CliContext& c, const std::string& path, const CardList& list) {
    const std::string bytes =
        isProListName(path) ? writeProList(list) : writeCardListFile(cardColumnTitles(), list);
    std::string error;
    if (platform::writeFileAtomically(path, bytes, &error)) return true;
    c.log.error(tr2("Не удалось записать файл ", "Cannot write file ") + path + ": " + error);
    return false;
}

int cardsRead(CliContext& c, const std::vector<std::string>& words) {
    const auto [args, operands] = splitAtEndOfOptions(words);
    if (!operands.empty()) return kExitUsage;
    bool old = false;
    std::string out;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // An --out that comes last has no value, so it falls through to the usage error.
        if (args[i] == "--old")
            old = true;
        else if (args[i] == "--out" && i + 1 < args.size())
            out = args[++i];
        else
            return kExitUsage;
    }
    // With --json the cards themselves are the result; a file is then optional.
    if (out.empty() && !c.options.json) return kExitUsage;
    const auto device = identifyDevice(c);
    if (!device) return kExitFailure;
    ReadCardsInput in;
    in.oldList = old;
    // Without a version that was read, the feature flags are not relied on and the list is read as
    // one without names.
    in.surnamesSupported = device->versionRead && device->features.surnames;
    TerminalProgress progress;
    const ReadCardsResult r = readCardList(c.link, platform::Clock::system(), c.log, progress, in);
    // Checked before any output, so a list with no header or a wrong checksum never replaces an
    // existing file.
    if (!r.headerRead || !r.checksumMatched) return kExitFailure;
    if (!out.empty() && !writeOutput(c, out, r.cards)) return kExitFailure;
    if (c.options.json) {
        Json list = Json::array();
        for (const auto& card : r.cards) list.push_back(cardJson(card));
        // In JSON mode this document takes the place of the "cards=" line; "file" is null when no
        // --out was given.
        printJson(std::cout, {{"count", r.cards.size()},
                              {"surname_mode", r.surnameMode},
                              {"file", out.empty() ? Json(nullptr) : Json(out)},
                              {"cards", list}});
        return kExitOk;
    }
    std::cout << "cards=" << r.cards.size() << "\n";
    return kExitOk;
}

// The parsed words of a write. An empty `names` means neither flag was given and the device's mode
// decides; an empty `cardFormat` means the device is asked for its item if the file needs one.
struct WriteOptions {
    std::string file;
    std::optional<bool> names;
    std::optional<int> cardFormat;
    PasswordOptions password;
};

std::optional<WriteOptions> parseWrite(std::vector<std::string> words) {
    WriteOptions w;
    std::string error;
    // The password options are taken out of `words` first, since the loop below would reject them
    // as unknown. That is why the words are passed by value.
    if (!takePasswordOptions(words, w.password, error)) {
        std::cerr << "zrctl: " << error << "\n";
        return std::nullopt;
    }
    auto [args, operands] = splitAtEndOfOptions(words);
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--names") {
            w.names = true;
        } else if (args[i] == "--no-names") {
            w.names = false;
        } else if (args[i] == "--card-format" && i + 1 < args.size()) {
            w.cardFormat = formatArgument(args[++i], 4);
            // Anything but 0 to 4 makes the whole command a usage error instead of falling back to
            // the device's setting.
            if (!w.cardFormat) return std::nullopt;
        } else if (w.file.empty() && args[i].rfind("--", 0) != 0) {
            w.file = args[i];
        } else {
            return std::nullopt;
        }
    }
    // Words after the end of options are taken as they stand, so a file name may begin with "--"
    // here. A second file name is refused wherever it appears.
    for (auto& operand : operands) {
        if (!w.file.empty()) return std::nullopt;
        w.file = std::move(operand);
    }
    if (w.file.empty()) return std::nullopt;
    return w;
}

// The device's card number output item, as its configuration says.
std::optional<int> deviceCardFormat(CliContext& c, const IdentifiedDevice& device) {
    const auto read = config::readConfiguration(
        c.link, c.log, {device.identity.typeCode, c.speedIndex(), false, false});
    // Whichever page the read produced supplies the item. With neither, the caller gives up,
    // because the numbers could not be given a form.
    if (read.fuelPage) return read.fuelPage->cards.cbCardFormat;
    if (read.readerPage) return read.readerPage->cards.cbCardFormat;
    return std::nullopt;
}

int cardsWrite(CliContext& c, const std::vector<std::string>& args) {
    const auto w = parseWrite(args);
    if (!w) return kExitUsage;
    std::string bytes;
    // Read before the device is identified, so a wrong path fails without any traffic on the line.
    if (!readInput(c, w->file, bytes)) return kExitFailure;
    const auto device = identifyDevice(c);
    if (!device) return kExitFailure;
    const std::uint8_t type = device->identity.typeCode;
    const CardFileKind kind = cardFileKindOf(w->file, bytes);
    CardFileContext context;
    context.fuelController = link::familyOf(type) == link::Family::FuelController;
    // A card list file skips this step, which saves a configuration read. For the other kinds
    // --card-format wins over the device's own item, and the item is then turned into a card
    // format for this device type.
    if (kind != CardFileKind::CardList) {
        const auto item = w->cardFormat ? w->cardFormat : deviceCardFormat(c, *device);
        if (!item) return kExitFailure;
        context.defaultFormat = defaultCardFormat(*item, type);
    }
    auto list = importCardFile(kind, bytes, context, c.log);
    if (!list) {
        c.log.error(tr2("Файл пустой", "File is empty"));
        return kExitFailure;
    }

    auto& clock = platform::Clock::system();
    const bool supported = device->versionRead && device->features.surnames;
    bool names = false;
    // The device's surname mode is asked for only when it can store names and neither --names nor
    // --no-names was given. A device without names keeps false whatever the options say.
    if (supported) names = w->names ? *w->names : syncSurnameMode(c.link, clock, false);
    // Asking for names on such a device is reported but does not stop the write.
    if (w->names.value_or(false) && !supported)
        c.log.error(tr2("Прибор не хранит фамилии: карты записываются без них",
                        "The device stores no names: the cards are written without them"));
    WriteCardsInput in;
    in.surnamesSupported = supported;
    // The same flag goes into the mode and into the card images below; if they differed, the
    // images would not match the mode they are written under.
    in.surnameMode = names;
    in.images = prepareCardImages(*list, names);
    warnAboutLimits(*list, c.log);
    TerminalProgress progress;
    const SaveCardsResult r =
        saveCardList(c.link, clock, c.log, progress, in, passwordContext(*device, w->password));
    // Only the card write itself decides the exit code; the count is printed after it succeeded.
    if (!r.write.written) return kExitFailure;
    std::cout << "cards=" << list->size() << "\n";
    return kExitOk;
}

// Works without a device: --family stands in for the type a connected device would report, and
// --card-format for its number output item.
int cardsConvert(CliContext& c, const std::vector<std::string>& words) {
    const auto [args, operands] = splitAtEndOfOptions(words);
    std::vector<std::string> files;
    std::uint8_t type = link::kTypeDoze;
    int item = 2;  // "Шестнадцатеричный (HEX)", as a device starts
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--family" && i + 1 < args.size()) {
            const std::string& f = args[++i];
            if (f == "reader")
                type = link::kTypeVaza;
            else if (f == "fuel")
                type = link::kTypeDoze;
            else if (f == "tag")
                type = link::kTypeTagReader;
            else
                return kExitUsage;
        } else if (args[i] == "--card-format" && i + 1 < args.size()) {
            const auto f = formatArgument(args[++i], 4);
            if (!f) return kExitUsage;
            item = *f;
        } else if (args[i].rfind("--", 0) == 0) {
            return kExitUsage;
        } else {
            files.push_back(args[i]);
        }
    }
    // Appended after the plain words, so input and output keep their order: the first of the two
    // names is read, the second written.
    files.insert(files.end(), operands.begin(), operands.end());
    if (files.size() != 2) return kExitUsage;
    // The output's kind is judged with no content, since there is none yet. This comes before the
    // input is read, so a refused output name costs nothing.
    if (cardFileKindOf(files[1], "") == CardFileKind::TextList) {
        std::cerr << "zrctl: text lists are read only\n";
        return kExitUsage;
    }
    std::string bytes;
    if (!readInput(c, files[0], bytes)) return kExitFailure;
    CardFileContext context;
    context.fuelController = link::familyOf(type) == link::Family::FuelController;
    // Set for any input here, from the options or their defaults, as there is no device to ask.
    context.defaultFormat = defaultCardFormat(item, type);
    const auto list = importCardFile(cardFileKindOf(files[0], bytes), bytes, context, c.log);
    if (!list) {
        c.log.error(tr2("Файл пустой", "File is empty"));
        return kExitFailure;
    }
    if (!writeOutput(c, files[1], *list)) return kExitFailure;
    std::cout << "cards=" << list->size() << "\n";
    return kExitOk;
}

}  // namespace

// The text is parsed once in the chosen form and the resulting number printed in all three. It may
// stand among the options or after their end, but only once.
int runCardNumber(CliContext&, const std::vector<std::string>& words) {
    const auto [args, operands] = splitAtEndOfOptions(words);
    int format = kFormatHex;
    bool fixed = false;
    std::optional<std::string> text;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--format" && i + 1 < args.size()) {
            // Only 0 to 2 here, the forms of a number, unlike the 0 to 4 of the device's output
            // item.
            const auto f = formatArgument(args[++i], 2);
            if (!f) return kExitUsage;
            format = *f;
        } else if (args[i] == "--fixed") {
            fixed = true;
        } else if (!text) {
            text = args[i];
        } else {
            return kExitUsage;
        }
    }
    for (const auto& operand : operands) {
        if (text) return kExitUsage;
        text = operand;
    }
    if (!text) return kExitUsage;
    const std::uint64_t number =
        fixed ? parseCardNumberFixed(*text, format) : parseCardNumber(*text, format);
    // A parse result of 0 is ambiguous, so the text itself is consulted: "0" is printed as a
    // number, while "zz" in hexadecimal form ends with the message.
    if (number == 0 && !spellsZero(*text)) {
        std::cerr << "zrctl: \"" << *text << "\" is not a card number in form " << format << "\n";
        return kExitFailure;
    }
    std::cout << "number=" << number << "\n"
              << "dec=" << formatCardNumber(number, kFormatDecimal) << "\n"
              << "hex=" << formatCardNumber(number, kFormatHex) << "\n"
              << "dotted=" << formatCardNumber(number, kFormatDotted) << "\n";
    return kExitOk;
}

int runCards(CliContext& c, const std::vector<std::string>& args) {
    if (args.empty()) return kExitUsage;
    // Drops the subcommand's name; the check for empty arguments above keeps begin() + 1 within
    // range.
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (args[0] == "read") return cardsRead(c, rest);
    if (args[0] == "write") return cardsWrite(c, rest);
    if (args[0] == "convert") return cardsConvert(c, rest);
    return kExitUsage;
}

}  // namespace zr::cli
