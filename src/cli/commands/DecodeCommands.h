#pragma once

#include <string>
#include <vector>

#include <optional>

#include "cli/CliContext.h"
#include "core/scripts/DecoderBlocks.h"

namespace zr::cli {

// decode [--family reader|controller|none] LINE
//   No device: prints what the decoder window shows for the command line, CR LF kept,
//   with the family's register table (none: only what both families share). Exit 1
//   when the line is refused (the message is printed all the same).
int runDecode(CliContext& context, const std::vector<std::string>& args);

// "reader", "controller" or "none"; nullopt for anything else.
std::optional<scripts::DecoderFamily> decoderFamilyNamed(const std::string& name);

}  // namespace zr::cli
