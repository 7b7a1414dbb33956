#pragma once

#include "core/app/Language.h"

namespace zr::test {

// Runs a test in one language and puts the previous one back after it.
class LanguageScope {
  public:
    explicit LanguageScope(app::Language language) : previous_(app::language()) {
        app::setLanguage(language);
    }
    ~LanguageScope() { app::setLanguage(previous_); }
    LanguageScope(const LanguageScope&) = delete;
    LanguageScope& operator=(const LanguageScope&) = delete;

  private:
    app::Language previous_;
};

}  // namespace zr::test
