/*
 * Puts a card list in number order, turns it into device images and reports limits that will not
 * fit, the last without changing the list.
 */
#include "core/cards/CardList.h"

#include <algorithm>
#include <cstdio>

#include "core/app/Language.h"
#include "core/cards/CardNumber.h"

namespace zr::cards {

void sortByNumber(CardList& list) {
    std::stable_sort(list.begin(), list.end(),
                     [](const TInfoRow& a, const TInfoRow& b) { return a.number < b.number; });
}

std::vector<CardImage> prepareCardImages(CardList& list, bool surnamesStored) {
    sortByNumber(list);
    std::vector<CardImage> images;
    images.reserve(list.size());
    // Records are taken by non-const reference because encodeCardImage may shorten a stored name,
    // so the caller's list can change in content as well as order.
    for (TInfoRow& record : list) images.push_back(encodeCardImage(record, surnamesStored));
    return images;
}

void warnAboutLimits(const CardList& list, app::Log& log) {
    for (const TInfoRow& r : list) {
        // A limit of 70000 is logged as 4464 and -1 as 65535, the value the mask leaves; the
        // warning stops nothing.
        if (r.limit >= 0 && r.limit <= 0xFFFF) continue;
        char text[160];
        std::snprintf(text, sizeof text,
                      app::tr2("Лимит карты %s (%d) вне 0..65535: в прибор запишется %d",
                               "Card %s: limit %d is outside 0..65535, the device gets %d"),
                      formatCardNumber(r.number, r.format).c_str(), r.limit, r.limit & 0xFFFF);
        log.error(text);
    }
}

}  // namespace zr::cards
