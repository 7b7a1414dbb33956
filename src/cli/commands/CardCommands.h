#pragma once

#include <string>
#include <vector>

#include "cli/CliContext.h"

namespace zr::cli {

// card-number [--format 0|1|2] [--fixed] TEXT
//   No device: reads TEXT as the card table does (or, with --fixed, as a text list field)
//   in the form given (default 1, hexadecimal) and prints number=, dec=, hex=, dotted=.
int runCardNumber(CliContext& context, const std::vector<std::string>& args);

// cards read [--old] --out FILE
//   The device's card list (or its old list) into a card list file.
// cards write FILE [--names|--no-names] [--card-format N] [--password-stdin] [--password-folder
// DIR]
//   A card list file, server software list or text list into the device; the surname
//   mode stays as the device has it unless one is given.
// cards convert IN OUT [--family reader|fuel|tag] [--card-format N]
//   No device: from any card file into a card list file, or the server software's list
//   when OUT is named CardListPRO.csv.
// --card-format is the device's card number output item (0..4) that gives the numbers of
// lists without formats their form; by default the device's own, 2 (hexadecimal) for convert.
int runCards(CliContext& context, const std::vector<std::string>& args);

}  // namespace zr::cli
