#pragma once

#include <string>
#include <string_view>

#include "core/scripts/DecoderBlocks.h"

namespace zr::scripts {

// The family of the decoder window's type box item: 0 card readers, 1 fuelling
// controllers, anything else (no item) none.
DecoderFamily decoderFamilyOfItem(int item);

struct DecodedLine {
    // What the result memo shows, lines ending with CR LF.
    std::string text;
    // False when the line was refused: the text is then the message alone.
    bool decoded = false;
};

// Turns one command line of a script back into readable text in the language of the
// run: a "MODBUSOUT=" write, or a "MODBUSIN=" read answer (address, register, byte
// count, data). Blanks around the line are not part of it.
DecodedLine decodeCommandLine(std::string_view line, DecoderFamily family);

}  // namespace zr::scripts
