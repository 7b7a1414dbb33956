#pragma once

#include <string>

#include "core/app/Language.h"

namespace zr::config {

// A list entry of the settings page in both languages, Russian first, shown in whichever
// language is active when the list is filled.
struct TextPair {
    const char* ru;
    const char* en;

    std::string text() const { return app::tr2(ru, en); }
};

}  // namespace zr::config
