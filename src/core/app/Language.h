#pragma once

#include <string>

namespace zr::app {

// The one process-wide language flag: 0 Russian (the default), 1 English.
// Read by every thread; written only at start-up from the settings.
enum class Language { Russian = 0, English = 1 };

Language language();
void setLanguage(Language lang);

// Picks the English text when the flag says English, the Russian one otherwise.
// Every user-visible text in the system is written as such a pair, Russian first.
const char* tr2(const char* ru, const char* en);
std::string tr2(const std::string& ru, const std::string& en);

}  // namespace zr::app
