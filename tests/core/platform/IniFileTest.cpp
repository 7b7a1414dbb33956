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

// A file kept by hand: its comments, blank lines, spacing and letter case come back as
// they were; only the values set change, in their place.
TEST(IniFile, ChangesOnlyTheValuesSetAndKeepsEverythingElseAsTyped) {
    IniFile ini = IniFile::parse(
        "; settings of the configurator\n"
        "[Common]\n"
        "  Language = Russian   ; as chosen last\n"
        "MainForm=1,2,3,4,5,6\n"
        "# not a pair\n"
        "\n"
        "[COMUNICATION]\r\n"
        "Addr =F0\r\n"
        "addr=D0\r\n"  // a repeated key: the first one counts
        "BaudIndex=\r\n"
        "\r\n"
        "[common]\n"  // a repeated section: the first one counts
        "Language=English\n"
        "[PATHPAROLE]\n"
        "Path=/home/user/pass");  // no line end at the end
    EXPECT_EQ(ini.get("COMMON", "Language"), "Russian   ; as chosen last");
    EXPECT_EQ(ini.get("comunication", "ADDR"), "F0");
    EXPECT_TRUE(ini.has("COMUNICATION", "BaudIndex"));
    EXPECT_FALSE(ini.has("COMMON", "# not a pair"));
    ini.set("COMMON", "language", "English");
    ini.set("COMUNICATION", "BaudIndex", "4");
    ini.set("COMUNICATION", "FormatIndex", "1");
    ini.set("PATHPAROLE", "Extra", "x");
    ini.set("SERVERS", "HelpHost", "");
    EXPECT_EQ(ini.get("COMMON", "Language"), "English");
    EXPECT_EQ(ini.text(),
              "; settings of the configurator\r\n"
              "[Common]\r\n"
              "  Language = English\r\n"
              "MainForm=1,2,3,4,5,6\r\n"
              "# not a pair\r\n"
              "\r\n"
              "[COMUNICATION]\r\n"
              "Addr =F0\r\n"
              "addr=D0\r\n"
              "BaudIndex=4\r\n"
              "FormatIndex=1\r\n"
              "\r\n"
              "[common]\r\n"
              "Language=English\r\n"
              "[PATHPAROLE]\r\n"
              "Path=/home/user/pass\r\n"
              "Extra=x\r\n"
              "[SERVERS]\r\n"
              "HelpHost=\r\n");
    // What was written reads back the same, and copies stand on their own.
    const IniFile again = IniFile::parse(ini.text());
    IniFile copy = again;
    copy.set("COMMON", "Language", "Russian");
    EXPECT_EQ(again.get("COMMON", "Language"), "English");
    EXPECT_EQ(again.get("PATHPAROLE", "Extra"), "x");
    EXPECT_EQ(copy.get("COMMON", "Language"), "Russian");
    EXPECT_EQ(again.text(), ini.text());
    // Byte-order marks are not written back, however many the file starts with.
    EXPECT_EQ(IniFile::parse("\xEF\xBB\xBF\xEF\xBB\xBF[A]\nx=1\n").text(), "[A]\r\nx=1\r\n");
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
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(std::filesystem::path(dir.path())), {}),
        1);
    // A folder that does not exist: the save fails and says why.
    std::string error;
    EXPECT_FALSE(ini.save(std::filesystem::path(dir.path()) / "missing" / "CR.ini", &error));
    EXPECT_NE(error.find("missing"), std::string::npos);
}

}  // namespace
}  // namespace zr::platform
