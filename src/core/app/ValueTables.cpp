/*
 * Copies the bilingual tables into lists of strings in the language active at the call. The copies
 * do not follow a later language change; chooseValueTables has to run again for that.
 */
#include "core/app/ValueTables.h"

#include "core/app/Language.h"

namespace zr::app {

template <std::size_t N>
std::vector<std::string> chooseAll(const std::array<TextPair, N>& table) {
    std::vector<std::string> out;
    out.reserve(N);
    for (const auto& pair : table) out.emplace_back(tr2(pair.ru, pair.en));
    return out;
}

// The header only declares the template, so a table of another size needs its own line here to
// link from other sources.
template std::vector<std::string> chooseAll(const std::array<TextPair, 2>&);
template std::vector<std::string> chooseAll(const std::array<TextPair, 3>&);
template std::vector<std::string> chooseAll(const std::array<TextPair, kOutputModeCount>&);

ValueTables chooseValueTables() {
    // The order must follow the members of ValueTables: all are the same type, so a swap would
    // still compile.
    return {chooseAll(kStatusNames), chooseAll(kCardTypeNames), chooseAll(kCategoryNames),
            chooseAll(kModeNames),   chooseAll(kFormatNames),   chooseAll(kOutputModeNames)};
}

}  // namespace zr::app
