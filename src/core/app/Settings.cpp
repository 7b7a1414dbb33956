/*
 * Turns the settings file into typed values at start and back into text at exit. readSettings
 * applies the range rules while it reads, so a number out of range becomes a default or stays
 * unset instead of reaching the window. writeSettings only fills the IniFile it is given and
 * leaves saving to the caller, while writeLanguageSetting loads, changes and saves the file in one
 * call. Both directions share the section names below.
 */
#include "core/app/Settings.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "core/app/LanguageSetting.h"
#include "core/platform/NetworkAddress.h"

namespace zr::app {

namespace {

// The names are part of the stored format, spelling included: with a corrected one the values in
// existing files would no longer be found.
constexpr const char* kCommon = "COMMON";
constexpr const char* kComm = "COMUNICATION";
constexpr const char* kPassword = "PATHPAROLE";
constexpr const char* kServers = "SERVERS";

// One "%d" as the C scanner reads it: blanks, an optional sign, digits.
bool scanInt(const std::string& text, std::size_t& pos, int& out) {
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
    // The number starts at its sign, so that the conversion below sees it too.
    const std::size_t start = pos;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) ++pos;
    const std::size_t digits = pos;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) ++pos;
    // A sign alone, or no digit at all, is no number. By then `pos` may have moved past blanks and
    // the sign, so a caller has to give up rather than try again from there.
    if (pos == digits) return false;
    out = static_cast<int>(std::strtol(text.c_str() + start, nullptr, 10));
    return true;
}

bool isHex(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// The text lists the latest port first, so keeping the first of two equal names and dropping those
// past the limit loses the older entries.
std::vector<std::string> networkPortsFrom(const std::string& text) {
    std::vector<std::string> ports;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // After the last name find gives npos. Cutting it to the text size makes `end + 1` leave
        // the loop; npos + 1 would wrap to 0 and start again.
        const std::size_t end = std::min(text.find(' ', pos), text.size());
        const std::string name = text.substr(pos, end - pos);
        if (platform::isNetworkPortName(name) && !platform::checkPortName(name) &&
            ports.size() < kRememberedNetworkPorts &&
            std::find(ports.begin(), ports.end(), name) == ports.end())
            ports.push_back(name);
        pos = end + 1;
    }
    return ports;
}

}  // namespace

// Erasing first moves a known name instead of doubling it: A B C becomes C A B when C is used
// again. A ninth name pushes out the last, the one unused for longest.
void rememberNetworkPort(std::vector<std::string>& ports, const std::string& name) {
    ports.erase(std::remove(ports.begin(), ports.end(), name), ports.end());
    ports.insert(ports.begin(), name);
    if (ports.size() > kRememberedNetworkPorts) ports.resize(kRememberedNetworkPorts);
}

// Blanks may stand before a number but not before a comma: "10, 20" reads on, "10 ,20" fails. Text
// after the sixth number is ignored.
std::optional<MainFormValues> parseMainForm(const std::string& text) {
    int v[6];
    std::size_t pos = 0;
    for (int i = 0; i < 6; ++i) {
        if (i > 0) {
            if (pos >= text.size() || text[pos] != ',') return std::nullopt;
            ++pos;
        }
        if (!scanInt(text, pos, v[i])) return std::nullopt;
    }
    return MainFormValues{v[0], v[1], v[2], v[3], v[4], v[5]};
}

// Text after the two digits is not looked at: "1F" and "1Fh" both give 31.
std::optional<std::uint8_t> parseAddressText(const std::string& text) {
    if (text.size() < 2 || !isHex(text[0]) || !isHex(text[1])) return std::nullopt;
    return static_cast<std::uint8_t>(std::strtoul(text.substr(0, 2).c_str(), nullptr, 16));
}

Settings readSettings(const platform::IniFile& ini) {
    Settings s;
    s.mainForm = parseMainForm(ini.get(kCommon, "MainForm"));
    s.com = ini.get(kComm, "COM");
    s.networkPorts = networkPortsFrom(ini.get(kComm, "NetworkPorts"));
    // has() keeps a missing key apart from an empty value: the first leaves `addr` unset, the
    // second sets it to an empty text.
    if (ini.has(kComm, "Addr")) s.addr = ini.get(kComm, "Addr");
    const int baud = ini.getInt(kComm, "BaudIndex", 0);
    // Out of range leaves the index unset, so 7 is not turned into 0 as it is for the format
    // below.
    if (baud >= 0 && baud <= 4) s.baudIndex = baud;
    const int format = ini.getInt(kComm, "FormatIndex", 0);
    s.formatIndex = format >= 0 && format <= 3 ? format : 0;
    s.language = parseLanguageSetting(ini.get(kCommon, "Language", "Russian"));
    s.path = ini.get(kPassword, "Path");
    s.servers.helpHost = ini.get(kServers, "HelpHost");
    s.servers.updateHost = ini.get(kServers, "UpdateHost");
    s.servers.updateAddress = ini.get(kServers, "UpdateAddress");
    const int port = ini.getInt(kServers, "UpdatePort", 0);
    s.servers.updatePort = port > 0 && port <= 65535 ? port : 0;
    s.servers.reportHost = ini.get(kServers, "ReportHost");
    s.servers.supportEmail = ini.get(kServers, "SupportEmail");
    return s;
}

void writeSettings(platform::IniFile& ini, const SettingsAtExit& now,
                   const MainFormValues& readAtStart) {
    // The comparison comes before the height is raised. A window read as 600 high and left alone
    // is therefore not rewritten, while a moved one is stored with 670.
    if (now.window != readAtStart) {
        MainFormValues w = now.window;
        if (w.height < kMainFormMinHeight) w.height = kMainFormMinHeight;
        // The order must match the one in which parseMainForm fills MainFormValues.
        ini.set(kCommon, "MainForm",
                std::to_string(w.top) + "," + std::to_string(w.left) + "," +
                    std::to_string(w.width) + "," + std::to_string(w.height) + "," +
                    std::to_string(w.readCards) + "," + std::to_string(w.readerFamily));
    }
    if (now.portListHasItems) ini.set(kComm, "COM", now.com);
    // An empty list is written only over an existing key. That clears the old ports without adding
    // an empty key to a file that never had one.
    if (!now.networkPorts.empty() || ini.has(kComm, "NetworkPorts")) {
        std::string ports;
        for (const auto& name : now.networkPorts) ports += (ports.empty() ? "" : " ") + name;
        ini.set(kComm, "NetworkPorts", ports);
    }
    ini.set(kComm, "Addr", now.addr);
    ini.set(kComm, "BaudIndex", std::to_string(now.baudIndex));
    ini.set(kComm, "FormatIndex", std::to_string(now.formatIndex));
    ini.set(kPassword, "Path", now.path);
    ini.set(kCommon, "Language", languageSettingText(now.language));
    // The peers are written back as read, so that the keys stand in the file for
    // whoever configures them.
    const ServerSettings& sv = now.servers;
    ini.set(kServers, "HelpHost", sv.helpHost);
    ini.set(kServers, "UpdateHost", sv.updateHost);
    ini.set(kServers, "UpdateAddress", sv.updateAddress);
    // 0 means "not configured" and is written as an empty value, so the key stays without showing
    // a port number.
    ini.set(kServers, "UpdatePort", sv.updatePort > 0 ? std::to_string(sv.updatePort) : "");
    ini.set(kServers, "ReportHost", sv.reportHost);
    ini.set(kServers, "SupportEmail", sv.supportEmail);
}

// Works on a fresh copy from the file, so a language switch does not store the other settings of
// the running program. The result and `error` come from save.
bool writeLanguageSetting(const std::filesystem::path& file, Language lang, std::string* error) {
    platform::IniFile ini = platform::IniFile::load(file);
    ini.set(kCommon, "Language", languageSettingText(lang));
    return ini.save(file, error);
}

}  // namespace zr::app
