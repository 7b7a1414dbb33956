#pragma once

#include "core/cards/CardList.h"

namespace zr::test {

// Three cards of a fuelling controller that use every field: a name with the list
// separator and quotes in it, a limit, each status, type, category, mode and format.
inline cards::CardList sampleFuelCards() {
    return {
        {.status = 0,
         .category = 1,
         .cardType = 1,
         .name = "Петров; \"Пётр\"",
         .limit = 500,
         .mode = 2,
         .number = 6011168,
         .format = 2},
        {.status = 1,
         .category = 0,
         .cardType = 0,
         .name = "Smith",
         .limit = 70000,
         .mode = 1,
         .number = 0xABCDEF,
         .format = 1},
        {.status = 0,
         .category = 1,
         .cardType = 0,
         .name = "",
         .limit = 0,
         .mode = 0,
         .number = 42,
         .format = 0},
    };
}

}  // namespace zr::test
