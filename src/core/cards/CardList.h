#pragma once

#include <vector>

#include "core/app/Log.h"
#include "core/cards/CardRecord.h"

namespace zr::cards {

using CardList = std::vector<TInfoRow>;

// Ascending by number as unsigned 64-bit values; cards with equal numbers keep their
// order, so the same list always gives the same images and checksum.
void sortByNumber(CardList& list);

// What a write to the device sends: the list sorted by number and the image of every
// card in the surname mode (names cut to what the device holds).
std::vector<CardImage> prepareCardImages(CardList& list, bool surnamesStored);

// The device keeps the lowest 16 bits of a limit: a card whose limit is outside
// 0..65535 (possible from a file) is named in a warning before it is written.
void warnAboutLimits(const CardList& list, app::Log& log);

}  // namespace zr::cards
