/*
 * Turns the words of a command line into a firmware image on disk. The parser checks each value as
 * it meets it and stops at the first error, so the writing step gets only complete, checked
 * options. That step fills in the current time if no date was given, makes the payload, has the
 * core encode the image and writes it atomically. Results go to standard output as key=value
 * lines, errors to standard error.
 */
#include "sim/MakeImage.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string_view>

#include "core/firmware/CompileTime.h"
#include "core/firmware/ImageFile.h"
#include "core/link/DeviceType.h"
#include "core/platform/AtomicFile.h"
#include "core/platform/Clock.h"
#include "core/platform/NumberText.h"
#include "core/platform/Paths.h"

namespace zr::sim {

// The types, the size limit and the default size are typed out here, and the first two again in
// the refusal texts below, so a change to the code's own limits has to be repeated in both.
const char* const kMakeImageUsage =
    "usage: zrsim make-image --type N --version X.YY [--size BYTES]\n"
    "                        [--date \"DD.MM.YYYY HH:MM:SS\"] [--] OUT.eraw\n"
    "Writes a valid firmware image for a device of type N (52, 53, 63, 64, 71, 72): the\n"
    "version text is the type's four letters and X.YY (--type 53 --version 1.30 gives\n"
    "DOZE-01.30), the payload BYTES bytes of a fixed pattern (default 32768, at most\n"
    "1048576), the compile date the one given or now. Flash it to a simulated device\n"
    "of that type (zrctl flash, or the program's firmware page); a device of type 71\n"
    "takes only versions above 2.13.\n";

namespace {

// "X.YY": one or two digits, a point, two digits.
std::optional<std::string> versionNumber(std::string_view text) {
    // For "1.30" the point is at 1 and 4 - 1 - 1 = 2 digits follow, which gives "01.30"; "1.3" and
    // "123.45" are refused. The test for a missing point comes first, since the arithmetic after
    // it needs a real position.
    const std::size_t point = text.find('.');
    if (point == std::string_view::npos || point == 0 || point > 2 || text.size() - point - 1 != 2)
        return std::nullopt;
    const auto major = platform::parseDecimalDigits(text.substr(0, point), 99);
    const auto minor = platform::parseDecimalDigits(text.substr(point + 1), 99);
    if (!major || !minor) return std::nullopt;
    char out[8];
    std::snprintf(out, sizeof out, "%02u.%02u", static_cast<unsigned>(*major),
                  static_cast<unsigned>(*minor));
    return std::string(out);
}

}  // namespace

std::optional<MakeImageOptions> parseMakeImageOptions(const std::vector<std::string>& args,
                                                      std::string& error) {
    MakeImageOptions o;
    std::optional<std::uint32_t> type;
    std::optional<std::string> version;
    bool operandsOnly = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (!operandsOnly && a == "--") {
            operandsOnly = true;
            continue;
        }
        // Only two dashes mark an option, so a word such as "-x" is taken as the output file even
        // before "--".
        if (operandsOnly || !a.starts_with("--")) {
            if (!o.out.empty()) {
                error = "one output file only: " + a;
                return std::nullopt;
            }
            if (a.empty()) {
                error = "the output file name is empty";
                return std::nullopt;
            }
            o.out = a;
            continue;
        }
        if (a != "--type" && a != "--version" && a != "--size" && a != "--date") {
            error = "unknown option " + a;
            return std::nullopt;
        }
        if (i + 1 >= args.size()) {
            error = a + " needs a value";
            return std::nullopt;
        }
        // The next word is the value whatever it looks like, so a "--" here does not end the
        // options. An option given twice keeps its last value.
        const std::string& v = args[++i];
        auto refuse = [&](const std::string& allowed) {
            error = a + " " + v + ": " + allowed;
            return std::nullopt;
        };
        if (a == "--type") {
            // The limit of 255 makes the narrowing to one byte lossless, and an empty version
            // prefix marks a type the core does not know.
            type = platform::parseDecimalDigits(v, 255);
            if (!type || link::versionPrefix(static_cast<std::uint8_t>(*type)).empty())
                return refuse("the type is 52, 53, 63, 64, 71 or 72");
        } else if (a == "--version") {
            version = versionNumber(v);
            if (!version)
                return refuse("the version is X.YY: one or two digits, a point, two digits");
        } else if (a == "--size") {
            const auto n = platform::parseDecimalDigits(v, firmware::kMaxPayload);
            if (!n || *n == 0) return refuse("the payload size is 1 to 1048576 bytes");
            o.payloadSize = *n;
        } else {
            // Parsed only as a check: the text itself is kept and goes into the image as typed.
            if (!firmware::parseCompileDate(v))
                return refuse("the date is DD.MM.YYYY HH:MM:SS, a real date and time");
            o.compileDate = v;
        }
    }
    if (!type || !version || o.out.empty()) {
        error = "make-image needs --type, --version and the output file";
        return std::nullopt;
    }
    o.typeCode = static_cast<std::uint8_t>(*type);
    o.versionText = std::string(link::versionPrefix(o.typeCode)) + "-" + *version;
    return o;
}

int runMakeImage(const std::vector<std::string>& args) {
    for (const auto& a : args) {
        // Help is looked for before parsing, so it works even beside wrong or missing options;
        // after "--" the same word is a file name.
        if (a == "--") break;
        if (a == "--help" || a == "-h") {
            std::cout << kMakeImageUsage;
            return 0;
        }
    }
    std::string error;
    const auto o = parseMakeImageOptions(args, error);
    if (!o) {
        std::cerr << "zrsim: " << error << "\n" << kMakeImageUsage;
        return 2;
    }
    // The date is settled once, so the image and the printed line show the same time.
    const std::string date = o->compileDate.value_or(firmware::formatCompileTime(
        firmware::compileTimeOf(platform::localTime(platform::Clock::system().wallNow()))));
    link::Bytes payload(o->payloadSize);
    // Each byte is bits 13 to 20 of the product, so the payload depends on nothing but its size:
    // it starts 0, 187, 119, and a shorter payload is the beginning of a longer one. Those bits
    // are the same whether size_t has 32 or 64 bits.
    for (std::size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
    const link::Bytes file = firmware::buildImageFile(o->versionText, date, payload);

    const std::filesystem::path path = platform::pathFromUtf8(o->out);
    std::string failure;
    if (!platform::writeFileAtomically(
            path, std::string_view(reinterpret_cast<const char*>(file.data()), file.size()),
            &failure)) {
        std::cerr << "zrsim: cannot write " << o->out << ": " << failure << "\n";
        return 1;
    }
    // The file is already written here, so failing to make the path absolute must not throw; the
    // path is then printed as given.
    std::error_code ec;
    const auto full = std::filesystem::absolute(path, ec);
    std::cout << "file=" << platform::utf8Of(ec ? path : full) << "\n"
              << "version=" << o->versionText << "\n"
              << "size=" << o->payloadSize << "\n"
              << "date=" << date << "\n";
    return 0;
}

}  // namespace zr::sim
