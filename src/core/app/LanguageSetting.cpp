#include "core/app/LanguageSetting.h"

#include <algorithm>

namespace zr::app {

Language parseLanguageSetting(std::string_view stored) {
    // Only ASCII letters can make up the words looked for, so lower-casing ASCII is
    // enough; bytes of other letters pass unchanged and never match.
    std::string text(stored);
    std::transform(text.begin(), text.end(), text.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!text.empty() && blank(text.back())) text.pop_back();
    text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), blank));
    const bool english = text.find("english") != std::string::npos || text == "en" ||
                         text.find("england") != std::string::npos;
    return english ? Language::English : Language::Russian;
}

std::string languageSettingText(Language lang) {
    return lang == Language::English ? "English" : "Russian";
}

}  // namespace zr::app
