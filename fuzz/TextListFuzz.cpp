// The text list reader: one card per line ended by LF, never more than 10000, every
// coded field within its table.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/cards/TextList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zr::cards;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto lines = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
    for (bool fuel : {false, true}) {
        const CardList list = readTextList(bytes, fuel, static_cast<int>(size % 3));
        if (list.size() != std::min(lines, kMaxCards)) std::abort();
        for (const auto& c : list) {
            if (c.status < 0 || c.status > 1 || c.category < 0 || c.category > 1 ||
                c.cardType < 0 || c.cardType > 1 || c.mode < 0 || c.mode > 2 || c.format < 0 ||
                c.format > 2)
                std::abort();
        }
    }
    return 0;
}
