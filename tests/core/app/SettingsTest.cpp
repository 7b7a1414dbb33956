/*
 * Checks the way settings take between the INI file, the running program and the disk. Reading
 * turns the file into Settings and replaces or drops values out of range; at exit SettingsAtExit
 * is written back, with the window values read at the start passed along so that a change can be
 * told. exitValues supplies the common exit state that the tests then vary. The last tests cover
 * the password folder, which is created on demand inside a temporary directory.
 */
#include <gtest/gtest.h>

#include "core/app/PasswordFolder.h"
#include "core/app/Settings.h"
#include "support/ScopedEnv.h"
#include "support/TempDir.h"

namespace zr::app {
namespace {

using platform::IniFile;

TEST(Settings, FirstRunGivesTheDefaults) {
    const Settings s = readSettings(IniFile{});
    EXPECT_FALSE(s.mainForm);
    EXPECT_EQ(s.baudIndex, 0);  // a missing key reads 0: "9600"
    EXPECT_EQ(s.formatIndex, 0);
    EXPECT_EQ(s.language, Language::Russian);
    EXPECT_EQ(s.com, "");
    EXPECT_FALSE(s.addr);
    EXPECT_EQ(s.path, "");
    EXPECT_EQ(s.servers, ServerSettings{});  // nothing configured
}

// The two indexes treat bad values differently: a speed index of 7 leaves the setting unset, while
// a format index of 9 or -1 becomes 0. An update port of 70000 exceeds the largest TCP port,
// 65535, and reads as 0. The section name is spelled with one M after the O, here and when
// writing; both sides must agree or stored values are lost.
TEST(Settings, RangeRules) {
    const Settings s = readSettings(
        IniFile::parse("[COMUNICATION]\nBaudIndex=7\nFormatIndex=9\nCOM=/dev/ttyUSB1\nAddr=d5\n"
                       "[COMMON]\nLanguage=ENGLISH\n[SERVERS]\nUpdatePort=70000\nSupportEmail=help@"
                       "example.org\n"));
    EXPECT_FALSE(s.baudIndex);  // out of range: the designed speed stays
    EXPECT_EQ(s.formatIndex, 0);
    EXPECT_EQ(s.com, "/dev/ttyUSB1");
    EXPECT_EQ(s.addr, "d5");
    EXPECT_EQ(s.language, Language::English);
    EXPECT_EQ(s.servers.updatePort, 0);
    EXPECT_EQ(s.servers.supportEmail, "help@example.org");
    EXPECT_EQ(
        readSettings(IniFile::parse("[COMUNICATION]\nBaudIndex=4\nFormatIndex=3\n")).baudIndex, 4);
    EXPECT_EQ(readSettings(IniFile::parse("[COMUNICATION]\nFormatIndex=-1\n")).formatIndex, 0);
}

// The results are those of a scanf with six "%d" joined by commas: blanks before a number are
// skipped and text after the sixth is ignored, but a blank before a comma fails, because the comma
// must follow the digits directly. Fewer than six numbers give no value at all, not a partial one.
TEST(Settings, MainFormNeedsAllSixNumbers) {
    EXPECT_EQ(parseMainForm("100,200,955,670,1,0"), (MainFormValues{100, 200, 955, 670, 1, 0}));
    EXPECT_EQ(parseMainForm(" -5, 7,1,2,3,4 trailing"), (MainFormValues{-5, 7, 1, 2, 3, 4}));
    EXPECT_FALSE(parseMainForm("100,200,955,670,1"));
    EXPECT_FALSE(parseMainForm("100;200;955;670;1;0"));
    EXPECT_FALSE(parseMainForm("100 ,200,955,670,1,0"));
    EXPECT_FALSE(parseMainForm(""));
}

// The first two characters must both be hex digits and what follows is ignored, so "d0x" is 0xD0.
// This is looser than the --addr option of zrctl, which refuses trailing text.
TEST(Settings, AddressTextReadsTwoHexDigits) {
    EXPECT_EQ(parseAddressText("F0"), 0xF0);
    EXPECT_EQ(parseAddressText("d0x"), 0xD0);
    EXPECT_FALSE(parseAddressText("F"));
    EXPECT_FALSE(parseAddressText("G0"));
    EXPECT_FALSE(parseAddressText(""));
}

// A complete state as the program would have it at exit, with a filled port list so that the port
// name is written. The servers and the network ports keep their defaults; tests that need them set
// them afterwards.
SettingsAtExit exitValues(MainFormValues window) {
    SettingsAtExit now;
    now.window = window;
    now.portListHasItems = true;
    now.com = "/dev/ttyUSB0";
    now.addr = "D0";
    now.baudIndex = 1;
    now.formatIndex = 2;
    now.path = "/home/u/Documents/VURE/PASS";
    now.language = Language::English;
    return now;
}

TEST(Settings, MainFormIsWrittenOnlyOnChange) {
    // The same six numbers as in the file, passed as the state read at the start; writeSettings
    // compares the window at exit with it.
    const MainFormValues stored{100, 200, 955, 670, 1, 0};
    IniFile unchanged = IniFile::parse("[COMMON]\nMainForm=100,200,955,670,1,0\n");
    writeSettings(unchanged, exitValues(stored), stored);
    EXPECT_EQ(unchanged.get("COMMON", "MainForm"), "100,200,955,670,1,0");

    // A stored 800 x 500 is not applied; the window is 955 x 670, so it is written anew.
    IniFile resized = IniFile::parse("[COMMON]\nMainForm=100,200,800,500,0,1\n");
    // The stored size differs from the window at exit, so the key is replaced although the user
    // moved nothing.
    writeSettings(resized, exitValues({100, 200, 955, 670, 0, 1}), {100, 200, 800, 500, 0, 1});
    EXPECT_EQ(resized.get("COMMON", "MainForm"), "100,200,955,670,0,1");

    // A window lower than 670 is written as 670 high.
    IniFile low;
    writeSettings(low, exitValues({10, 20, 955, 400, 0, 0}), {});
    EXPECT_EQ(low.get("COMMON", "MainForm"), "10,20,955,670,0,0");
}

// The earlier window state is all zeros, as when no MainForm was read, so the window counts as
// changed and is written.
TEST(Settings, FirstExitWritesEveryKey) {
    IniFile ini;
    SettingsAtExit now = exitValues({0, 0, 955, 670, 0, 1});
    now.servers.updatePort = 0;
    writeSettings(ini, now, MainFormValues{});
    // The first entry spells out std::tuple because the type of the list is deduced from it; the
    // entries in bare braces then convert to it.
    for (const auto& [section, key, value] : {
             std::tuple{"COMMON", "MainForm", "0,0,955,670,0,1"},
             {"COMUNICATION", "COM", "/dev/ttyUSB0"},
             {"COMUNICATION", "Addr", "D0"},
             {"COMUNICATION", "BaudIndex", "1"},
             {"COMUNICATION", "FormatIndex", "2"},
             {"PATHPAROLE", "Path", "/home/u/Documents/VURE/PASS"},
             {"COMMON", "Language", "English"},
             {"SERVERS", "UpdatePort", ""},
         }) {
        // Presence is checked apart from the value, so a key that is missing cannot pass for one
        // written without text.
        EXPECT_TRUE(ini.has(section, key)) << key;
        EXPECT_EQ(ini.get(section, key), value) << key;
    }
    // An empty port list leaves the remembered port as it was.
    IniFile kept = IniFile::parse("[COMUNICATION]\nCOM=/dev/ttyACM0\n");
    // With no items in the list there was nothing to choose from, so the name in the file may
    // belong to a device that is merely unplugged.
    now.portListHasItems = false;
    now.com = "";
    writeSettings(kept, now, MainFormValues{});
    EXPECT_EQ(kept.get("COMUNICATION", "COM"), "/dev/ttyACM0");
}

// Network ports used before: the latest first, at most eight, only valid addresses; a
// file that never had one gets no key.
TEST(Settings, NetworkPortsUsedBeforeAreKept) {
    const Settings read = readSettings(IniFile::parse(
        "[COMUNICATION]\nNetworkPorts=rfc2217://a:1 tcp://b:2?baud=9600&format=8N1 rfc2217://a:1 "
        "http://c:3  rfc2217://d:0 COM3 tcp://e:5\n"));
    EXPECT_EQ(read.networkPorts, (std::vector<std::string>{"rfc2217://a:1",
                                                           "tcp://b:2?baud=9600&format=8N1",
                                                           "tcp://e:5"}));
    std::vector<std::string> ports = read.networkPorts;
    // An address already in the list moves to the front instead of being added again, so the size
    // stays 3.
    rememberNetworkPort(ports, "tcp://e:5");
    EXPECT_EQ(ports.front(), "tcp://e:5");
    EXPECT_EQ(ports.size(), 3u);
    // Ten new addresses push the older ones off the end: h:109 comes first and h:102 is the last
    // of the eight that stay.
    for (int i = 0; i < 10; ++i) rememberNetworkPort(ports, "rfc2217://h:" + std::to_string(100 + i));
    EXPECT_EQ(ports.size(), kRememberedNetworkPorts);
    EXPECT_EQ(ports.front(), "rfc2217://h:109");

    SettingsAtExit now = exitValues({0, 0, 955, 670, 0, 1});
    IniFile none;
    writeSettings(none, now, MainFormValues{});
    EXPECT_FALSE(none.has("COMUNICATION", "NetworkPorts"));
    now.networkPorts = {"rfc2217://h:109", "tcp://e:5"};
    // The same IniFile is written a second time, now with ports, and reading it back must give the
    // list in the same order.
    writeSettings(none, now, MainFormValues{});
    EXPECT_EQ(none.get("COMUNICATION", "NetworkPorts"), "rfc2217://h:109 tcp://e:5");
    EXPECT_EQ(readSettings(none).networkPorts, now.networkPorts);
}

// A language switch is saved at once and on its own, so it has to load the file, change one key
// and save the rest as it was. The port name x stands for that rest.
TEST(Settings, LanguageSwitchWritesOnlyTheLanguage) {
    test::TempDir dir;
    const auto file = std::filesystem::path(dir.path()) / kSettingsFileName;
    ASSERT_TRUE(IniFile::parse("[COMUNICATION]\nCOM=x\n[COMMON]\nLanguage=Russian\n").save(file));
    ASSERT_TRUE(writeLanguageSetting(file, Language::English));
    const IniFile ini = IniFile::load(file);
    EXPECT_EQ(ini.get("COMMON", "Language"), "English");
    EXPECT_EQ(ini.get("COMUNICATION", "COM"), "x");
}

// Without a stored folder the default is VURE/PASS under the documents folder, and the missing
// levels are created.
TEST(PasswordFolder, DefaultIsCreatedInDocuments) {
    test::TempDir dir;
    const auto documents = std::filesystem::path(dir.path()) / "Documents";
    const std::string folder = preparePasswordFolder("", documents);
    EXPECT_EQ(folder, (documents / "VURE" / "PASS").string());
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(preparePasswordFolder("", {}), "");  // no documents folder known
}

// The returned text is the stored setting whether the folder was created, already existed or could
// not be made. The last case uses /proc, where even root cannot create a directory.
TEST(PasswordFolder, StoredFolderIsCreatedWithItsParents) {
    test::TempDir dir;
    const auto stored = std::filesystem::path(dir.path()) / "Data" / "Pass";
    EXPECT_EQ(preparePasswordFolder(stored.string(), {}), stored.string());
    EXPECT_TRUE(std::filesystem::is_directory(stored));
    EXPECT_EQ(preparePasswordFolder(stored.string(), {}), stored.string());  // exists: fine
    // A folder that cannot be made is still the setting; nothing is reported.
    const std::string blocked = "/proc/zr-no-such/Pass";
    EXPECT_EQ(preparePasswordFolder(blocked, {}), blocked);
}

}  // namespace
}  // namespace zr::app
