#include <gtest/gtest.h>

#include "core/platform/IniFile.h"

namespace zr::platform {
namespace {

// A file saved unchanged must mean the same when it is read again (cases found by
// fuzzing the settings file).
TEST(IniFileRoundTrip, ASavedFileReadsBackTheSame) {
    struct Case {
        const char* name;
        const char* text;
        const char* section;
        const char* key;
        const char* value;  // what the key holds before and after the save
    };
    const Case cases[] = {
        // The lines under an empty header are in no section; they must not join the
        // section above when the file is saved.
        {"empty header", "[COMUNICATION]\r\nCOM=/dev/ttyUSB0\r\n[]\r\nAddr=F0\r\n", "COMUNICATION",
         "Addr", ""},
        // Two byte-order marks: the header after them is a header.
        {"two byte-order marks", "\xEF\xBB\xBF\xEF\xBB\xBF[COMMON]\r\nLanguage=English\r\n",
         "COMMON", "Language", "English"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const IniFile read = IniFile::parse(c.text);
        const IniFile saved = IniFile::parse(read.text());
        EXPECT_EQ(read.get(c.section, c.key), c.value);
        EXPECT_EQ(saved.get(c.section, c.key), c.value);
        EXPECT_EQ(saved.text(), read.text());
    }
}

}  // namespace
}  // namespace zr::platform
