/*
 * Prints the decoder's text for one command line without touching a device. runDecode picks the
 * family and the single LINE out of the words, hands both to decodeCommandLine, and turns the
 * decoder's verdict into the exit code, so a refused line still gets its text printed.
 */
#include "cli/commands/DecodeCommands.h"

#include <iostream>
#include <optional>

#include "core/scripts/CommandDecoder.h"

namespace zr::cli {

std::optional<scripts::DecoderFamily> decoderFamilyNamed(const std::string& name) {
    if (name == "reader") return scripts::DecoderFamily::CardReader;
    if (name == "controller") return scripts::DecoderFamily::FuelController;
    if (name == "none") return scripts::DecoderFamily::None;
    return std::nullopt;
}

int runDecode(CliContext&, const std::vector<std::string>& words) {
    const auto [args, operands] = splitAtEndOfOptions(words);
    auto family = std::optional(scripts::DecoderFamily::None);
    std::optional<std::string> line;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--family" && i + 1 < args.size())
            family = decoderFamilyNamed(args[++i]);
        else if (!line)
            line = args[i];
        else
            return kExitUsage;
        // Checked inside the loop, so an unknown family name ends the run before *family is read
        // below.
        if (!family) return kExitUsage;
    }
    for (const auto& operand : operands) {
        // LINE may stand on either side of the end-of-options mark, but only once in total.
        if (line) return kExitUsage;
        line = operand;
    }
    if (!line) return kExitUsage;
    const scripts::DecodedLine decoded = scripts::decodeCommandLine(*line, *family);
    std::cout << decoded.text << std::flush;
    return decoded.decoded ? kExitOk : kExitFailure;
}

}  // namespace zr::cli
