/*
 * Both the text check and the log's check of text and colour end in fail, which writes the place
 * and wording of the property to stderr before aborting.
 */
#include "support/FuzzCheck.h"

#include <cstdio>
#include <cstdlib>

#include "core/platform/Cp1251.h"

namespace zr::fuzz {

void fail(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: property does not hold: %s\n", file, line, what);
    std::abort();
}

void checkText(const std::string& text, const char* file, int line) {
    if (!platform::isValidUtf8(text)) fail("text shown to the user is valid UTF-8", file, line);
}

void CheckingLog::write(const std::string& text, int colour) {
    ZR_FUZZ_CHECK_TEXT(text);
    ZR_FUZZ_CHECK(colour >= app::kLogInfo && colour <= app::kLogSuccess);
}

}  // namespace zr::fuzz
