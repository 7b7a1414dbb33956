// "CR.ini" as the Windows program left it: written by the system in code page 1251.
#include <gtest/gtest.h>

#include "core/platform/AtomicFile.h"
#include "core/platform/IniFile.h"
#include "core/platform/Paths.h"
#include "support/TempDir.h"

namespace zr::platform {
namespace {

TEST(IniFile, ReadsAFileOfTheWindowsCodePageAndSavesItAsUtf8) {
    test::TempDir folder;
    const auto file = pathFromUtf8(folder.path()) / "CR.ini";
    // "[PATHPAROLE]\r\nPath=C:\Пароли\r\n" in Windows-1251.
    ASSERT_TRUE(writeFileAtomically(
        file,
        "[PATHPAROLE]\r\nPath=C:\\\xCF\xE0\xF0\xEE\xEB\xE8\r\n[COMMON]\r\nLanguage=Russian\r\n"));
    IniFile ini = IniFile::load(file);
    EXPECT_EQ(ini.get("PATHPAROLE", "Path"), "C:\\Пароли");
    EXPECT_EQ(ini.get("COMMON", "Language"), "Russian");
    ASSERT_TRUE(ini.save(file));
    std::string saved;
    ASSERT_TRUE(readWholeFile(file, saved));
    EXPECT_NE(saved.find("Path=C:\\Пароли\r\n"), std::string::npos) << saved;

    // A UTF-8 file is taken as it is, even where its bytes could be read as 1251 too.
    ASSERT_TRUE(writeFileAtomically(file, "[PATHPAROLE]\r\nPath=D:\\Склад\r\n"));
    EXPECT_EQ(IniFile::load(file).get("PATHPAROLE", "Path"), "D:\\Склад");
}

}  // namespace
}  // namespace zr::platform
