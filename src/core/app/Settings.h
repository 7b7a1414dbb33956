#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/app/Language.h"
#include "core/platform/IniFile.h"

namespace zr::app {

// "CR.ini", the settings the program keeps between runs.
inline constexpr const char* kSettingsFileName = "CR.ini";

// The six numbers of "MainForm": window top, left, width, height, read the card list
// at start (1/0), reader family chosen (1 reader, 0 fuelling controller).
struct MainFormValues {
    int top = 0;
    int left = 0;
    int width = 0;
    int height = 0;
    int readCards = 0;
    int readerFamily = 0;
    bool operator==(const MainFormValues&) const = default;
};

// The window is never written smaller than this height.
inline constexpr int kMainFormMinHeight = 670;

// The peers outside the system. Empty means "not configured": the feature that needs the
// peer tells the user so instead of reaching out.
struct ServerSettings {
    std::string helpHost;       // help file web server
    std::string updateHost;     // firmware update server, by name
    std::string updateAddress;  // the same by numeric address, when the name fails
    int updatePort = 0;         // 0: not configured
    std::string reportHost;     // production database web service
    std::string supportEmail;   // support service, shown on the Protection page
    bool operator==(const ServerSettings&) const = default;
};

// What the start of a run takes from the file, with the defaults and range rules
// applied.
struct Settings {
    // Present only when all six numbers were read; a shorter value changes nothing.
    std::optional<MainFormValues> mainForm;
    std::string com;  // the remembered port name
    // Network ports used before, the latest first (key "NetworkPorts", blank-separated);
    // only valid addresses are taken.
    std::vector<std::string> networkPorts;
    // The port row's address field as stored; a missing key leaves the field as the
    // family buttons or the design left it.
    std::optional<std::string> addr;
    // The speed list index; only 0..4 is applied (a missing key reads as 0).
    std::optional<int> baudIndex;
    int formatIndex = 0;  // 0..3, anything else reads as 0
    Language language = Language::Russian;
    std::string path;  // the password folder as stored; empty means "make the default"
    ServerSettings servers;
};

// What the end of a run writes.
struct SettingsAtExit {
    MainFormValues window;
    bool portListHasItems = false;
    std::string com;
    std::vector<std::string> networkPorts;
    std::string addr;
    int baudIndex = 0;
    int formatIndex = 0;
    std::string path;
    Language language = Language::Russian;
    ServerSettings servers;
};

Settings readSettings(const platform::IniFile& ini);

// "MainForm" is written only when the window differs from what the start read
// (`readAtStart`, zeros for a value that was not read); "COM" only when the port list
// has items; everything else always.
void writeSettings(platform::IniFile& ini, const SettingsAtExit& now,
                   const MainFormValues& readAtStart);

// The language switch stores the new language at once, before the program restarts.
bool writeLanguageSetting(const std::filesystem::path& file, Language lang,
                          std::string* error = nullptr);

// How many network ports "CR.ini" keeps.
inline constexpr std::size_t kRememberedNetworkPorts = 8;
// Puts `name` first in the list of network ports used, once, keeping at most the
// number above.
void rememberNetworkPort(std::vector<std::string>& ports, const std::string& name);

// "%d,%d,%d,%d,%d,%d": nullopt unless all six numbers are there.
std::optional<MainFormValues> parseMainForm(const std::string& text);

// The device address typed in an address field: its first two characters as
// hexadecimal digits; nullopt for a shorter text or other characters.
std::optional<std::uint8_t> parseAddressText(const std::string& text);

}  // namespace zr::app
