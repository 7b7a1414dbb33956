#pragma once

#include <string>

#include "core/app/Language.h"

namespace zr::app {

// One user-visible text in both languages, Russian first, shown in whichever language
// is active when it is used.
struct TextPair {
    const char* ru;
    const char* en;

    std::string text() const { return tr2(ru, en); }
};

}  // namespace zr::app
