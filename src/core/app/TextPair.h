#pragma once

#include <string>

#include "core/app/Language.h"

namespace zr::app {

// A user-visible text in both languages, Russian first, for tables that are filled
// once and shown in whichever language is active at the time.
struct TextPair {
    const char* ru;
    const char* en;

    std::string text() const { return tr2(ru, en); }
};

}  // namespace zr::app
