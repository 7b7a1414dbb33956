// The server software's list reader, with its separator recognised or fixed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/cards/CardNumber.h"
#include "core/cards/ProList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zr::cards;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const std::optional<char> separator : {std::optional<char>(), std::optional<char>(';')}) {
        const auto lines = readProList(bytes, separator);
        if (!lines) continue;
        for (int format : {kFormatDecimal, kFormatHex, kFormatDotted}) {
            const CardList list = recordsFromProList(*lines, format, format == kFormatHex);
            if (list.size() > kMaxCards || list.size() > lines->size()) std::abort();
            for (const auto& card : list)
                if (card.format != format || card.status != 1) std::abort();
        }
    }
    return 0;
}
