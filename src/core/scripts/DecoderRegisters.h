#pragma once

#include <string>

#include "core/scripts/CommandData.h"
#include "core/scripts/DecoderBlocks.h"

namespace zr::scripts {

// What each family's register table says about a line, and what both say. A register
// the table does not know adds nothing; neither does a field whose bytes the line did
// not carry.

// Whether the family's table has an entry for the register (only such lines are held to
// the family's block length).
bool familyKnows(DecoderFamily family, std::uint32_t reg);
std::string readerLines(const CommandData& data);
std::string fuelLines(const CommandData& data);
std::string commonLines(const CommandData& data);

}  // namespace zr::scripts
