/*
 * Keeps the interface language in one process-wide atomic, Russian until set, and lets tr2 choose
 * between two texts at the moment of each call.
 */
#include "core/app/Language.h"

#include <atomic>

namespace zr::app {

namespace {
std::atomic<int> gLanguage{0};
}

Language language() { return gLanguage.load(std::memory_order_relaxed) != 0 ? Language::English : Language::Russian; }

// Relaxed order is enough, as no other data is published with the language.
void setLanguage(Language lang) { gLanguage.store(static_cast<int>(lang), std::memory_order_relaxed); }

const char* tr2(const char* ru, const char* en) { return language() == Language::English ? en : ru; }

std::string tr2(const std::string& ru, const std::string& en) {
    return language() == Language::English ? en : ru;
}

}  // namespace zr::app
