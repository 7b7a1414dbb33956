/*
 * Pins how the stored language text is turned into a language and back, and how the version
 * caption follows the current language. Parsing accepts loose spellings of English and falls back
 * to Russian for the other texts tried, while writing uses one fixed word per language. The
 * caption depends on a process-wide language, so its test sets that before each check.
 */
#include <gtest/gtest.h>

#include "core/app/LanguageSetting.h"
#include "core/app/VersionCaption.h"

namespace zr::app {
namespace {

TEST(LanguageSetting, ParseTable) {
    struct Case {
        const char* stored;
        Language expected;
    };
    // Being a prefix of "English" is not enough: "En" counts but "Eng" does not, nor does "en-US".
    // The last literal is split because a hex escape takes as many hex digits as follow, and the e
    // of "en" is one.
    const Case cases[] = {
        {"English", Language::English},
        {"  ENGLISH \t\r", Language::English},
        {"En", Language::English},
        {"england", Language::English},
        {"British English", Language::English},
        {"Eng", Language::Russian},
        {"en-US", Language::Russian},
        {"Русский", Language::Russian},
        {"Russian", Language::Russian},
        {"", Language::Russian},
        {"\x01"
         "en\x1f",
         Language::English},  // control characters are trimmed too
    };
    for (const auto& c : cases) EXPECT_EQ(parseLanguageSetting(c.stored), c.expected) << c.stored;
}

TEST(LanguageSetting, TextRoundTrip) {
    for (const auto lang : {Language::Russian, Language::English})
        EXPECT_EQ(parseLanguageSetting(languageSettingText(lang)), lang);
    EXPECT_EQ(languageSettingText(Language::English), "English");
    EXPECT_EQ(languageSettingText(Language::Russian), "Russian");
}

TEST(VersionCaption, ShowsMajorDotBuildInTheCurrentLanguage) {
    setLanguage(Language::Russian);
    EXPECT_EQ(versionCaption(), "Конфигуратор для считывателей и ТРК. Версия 1.40");
    setLanguage(Language::English);
    EXPECT_EQ(versionCaption(), "Card reader and dispenser configurator. Version 1.40");
    // Puts the shared language back to Russian so that later tests in the same process do not
    // start in English.
    setLanguage(Language::Russian);
}

}  // namespace
}  // namespace zr::app
