#include "core/cards/CardFileNames.h"

#include "core/link/DeviceType.h"

namespace zr::cards {

CardListFileNames cardListFileNames(std::uint8_t typeCode) {
    // Both endings are listed: on systems where names are case-sensitive, a filter of
    // "*.CSV" alone would hide the lists the program saves.
    if (link::familyOf(typeCode) == link::Family::FuelController)
        return {"CardListVURE.csv", "CardListVURE files (*.csv *.CSV)"};
    return {"CardListROZU.csv", "CardListROZU files (*.csv *.CSV)"};
}

std::string withCsvEnding(std::string name) {
    constexpr std::string_view kEnding = ".csv";
    if (name.size() < kEnding.size() ||
        name.compare(name.size() - kEnding.size(), kEnding.size(), kEnding) != 0)
        name += kEnding;
    return name;
}

}  // namespace zr::cards
