#include <gtest/gtest.h>

#include "core/platform/AtomicFile.h"
#include "core/platform/IniFile.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace zr::platform {
namespace {

TEST(IniFile, ReadsSectionsKeysAndDefaults) {
    const IniFile ini = IniFile::parse(
        "\xEF\xBB\xBF; written by hand\r\n[common]\r\n Language = English \r\nMainForm=1,2\n"
        "[COMUNICATION]\nBaudIndex=7\nFormatIndex=x3\nAddr=\n");
    EXPECT_EQ(ini.get("COMMON", "language"), "English");  // names ignore letter case
    EXPECT_EQ(ini.get("COMMON", "MainForm"), "1,2");
    EXPECT_EQ(ini.get("COMMON", "Missing", "dflt"), "dflt");
    EXPECT_EQ(ini.get("Nowhere", "Language", "dflt"), "dflt");
    EXPECT_EQ(ini.getInt("COMUNICATION", "BaudIndex", 0), 7);
    EXPECT_EQ(ini.getInt("COMUNICATION", "FormatIndex", -5), -5);  // not a number
    EXPECT_TRUE(ini.has("COMUNICATION", "Addr"));
    EXPECT_EQ(ini.get("COMUNICATION", "Addr", "dflt"), "");  // present and empty
}

TEST(IniFile, WritesCrLfAndKeepsWhatItDoesNotKnow) {
    IniFile ini = IniFile::parse("; note\n[A]\nx=1\n\n[B]\ny=2\n");
    ini.set("a", "X", "10");
    ini.set("A", "z", "3");
    ini.set("C", "w", "Привет");
    EXPECT_EQ(ini.text(), "; note\r\n[A]\r\nx=10\r\nz=3\r\n\r\n[B]\r\ny=2\r\n[C]\r\nw=Привет\r\n");
}

TEST(IniFile, SavesWholeFilesOnly) {
    test::TempDir dir;
    const auto file = std::filesystem::path(dir.path()) / "CR.ini";
    IniFile ini;
    ini.set("COMMON", "Language", "English");
    ASSERT_TRUE(ini.save(file));
    std::string text;
    ASSERT_TRUE(readWholeFile(file, text));
    EXPECT_EQ(text, "[COMMON]\r\nLanguage=English\r\n");
    EXPECT_EQ(IniFile::load(file).get("COMMON", "Language"), "English");
    // Nothing but the file itself is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(std::filesystem::path(dir.path())), {}), 1);
    // A folder that does not exist: the save fails and says why.
    std::string error;
    EXPECT_FALSE(ini.save(std::filesystem::path(dir.path()) / "missing" / "CR.ini", &error));
    EXPECT_NE(error.find("missing"), std::string::npos);
}

}  // namespace
}  // namespace zr::platform
