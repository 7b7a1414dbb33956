// The card image decoder: a decoded card encodes to an image that decodes to the same
// card, with and without surnames.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "core/cards/CardRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zr::cards;
    const std::span<const std::uint8_t> bytes(data, size);
    for (bool surnames : {false, true}) {
        TInfoRow card = decodeCardImage(bytes, surnames);
        if (size < kCardImageBytesWithoutNames) continue;
        const TInfoRow decoded = card;
        const CardImage image = encodeCardImage(card, surnames);
        if (card != decoded || decodeCardImage(image, surnames) != decoded) std::abort();
    }
    return 0;
}
