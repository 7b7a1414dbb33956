#pragma once

#include <string>
#include <string_view>

#include "core/app/Language.h"

namespace zr::app {

// The stored "Language" value: English when, lower-cased and trimmed of blanks and
// control characters, it contains "english" or "england" or is exactly "en"; Russian
// for everything else, a missing value included.
Language parseLanguageSetting(std::string_view stored);

// The value written back: "English" or "Russian".
std::string languageSettingText(Language lang);

}  // namespace zr::app
