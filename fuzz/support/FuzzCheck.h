#pragma once

#include <string>

#include "core/app/Log.h"

namespace zr::fuzz {

// Prints the property that did not hold and aborts, so that libFuzzer keeps the input as
// a finding just as it does for a crash.
[[noreturn]] void fail(const char* what, const char* file, int line);

// A property the code must keep for every input.
#define ZR_FUZZ_CHECK(condition) \
    ((condition) ? static_cast<void>(0) : ::zr::fuzz::fail(#condition, __FILE__, __LINE__))

// The log of a run under fuzzing: every line the user would see must be valid UTF-8,
// whatever the device sent (the window and the terminal show these texts as they are).
class CheckingLog final : public app::Log {
  public:
    void write(const std::string& text, int colour) override;
};

// Text that reaches the user: valid UTF-8.
void checkText(const std::string& text, const char* file, int line);
#define ZR_FUZZ_CHECK_TEXT(text) ::zr::fuzz::checkText((text), __FILE__, __LINE__)

}  // namespace zr::fuzz
