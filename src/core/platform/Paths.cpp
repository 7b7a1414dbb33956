/*
 * Decides where the program reads and writes its files: its own folder, the documents folder and
 * the lock's folder. Environment variables are looked up anew on each call and nothing is cached,
 * so a changed variable shows at the next call. An empty path stands for "not known" throughout,
 * and each caller tests for it before going on to its next choice.
 */
#include "core/platform/Paths.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <system_error>

#include "core/platform/AtomicFile.h"
#include "core/platform/WideText.h"

#ifdef _WIN32
#include <shlobj.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace zr::platform {

namespace fs = std::filesystem;

namespace {

// A variable set to an empty string counts as unset.
fs::path envPath(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? fs::path(value) : fs::path();
}

bool writableFolder(const fs::path& folder) {
#ifdef _WIN32
    const fs::path probe = folder / "zrconf-write-probe.tmp";
    // The probe is really created, and closing its handle deletes it again.
    HANDLE h = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
#else
    // Creating a file in a folder takes search permission (X_OK) as well as write permission.
    return !folder.empty() && ::access(folder.c_str(), W_OK | X_OK) == 0;
#endif
}

#ifndef _WIN32
fs::path homeFolder() {
    return envPath("HOME");
}

// A program installed by the system (the Debian package puts it in /usr/bin) never keeps
// files beside itself, not even when root could write there.
bool installedBySystem(const fs::path& executableFolder) {
    const fs::path usr("/usr");
    // Compares whole path elements, not characters: /usr/bin matches, /usrlocal/bin does not.
    return std::mismatch(usr.begin(), usr.end(), executableFolder.begin(), executableFolder.end())
               .first == usr.end();
}

// XDG_DOCUMENTS_DIR in ~/.config/user-dirs.dirs, as in XDG_DOCUMENTS_DIR="$HOME/Documents".
fs::path xdgDocuments(const fs::path& home) {
    fs::path config = envPath("XDG_CONFIG_HOME");
    if (config.empty()) config = home / ".config";
    std::string text;
    if (!readWholeFile(config / "user-dirs.dirs", text)) return {};
    const std::string key = "XDG_DOCUMENTS_DIR=";
    // The last line may lack its newline; `end` is then the text's size, and `pos` moves past it
    // and ends the loop.
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (line.rfind(key, 0) != 0) continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // $HOME/Documents leaves "/Documents" after the five characters; relative_path() drops the
        // slash, because joining an absolute path would replace `home` instead of extending it.
        if (value.rfind("$HOME", 0) == 0) return home / fs::path(value.substr(5)).relative_path();
        if (!value.empty() && value[0] == '/') return value;
    }
    return {};
}
#endif

}  // namespace

fs::path executablePath() {
#ifdef _WIN32
    wchar_t buffer[MAX_PATH * 4];
    const DWORD n = GetModuleFileNameW(nullptr, buffer, static_cast<DWORD>(std::size(buffer)));
    // The length is 0 on failure, which gives an empty path.
    return fs::path(std::wstring(buffer, n));
#else
    std::error_code ec;
    return fs::read_symlink("/proc/self/exe", ec);
#endif
}

fs::path programFolderFor(const fs::path& executableFolder) {
    if (fs::path home = envPath("ZRCONF_HOME"); !home.empty()) {
        createFolderPath(home);
        return home;
    }
#ifdef _WIN32
    if (writableFolder(executableFolder)) return executableFolder;
#else
    if (!installedBySystem(executableFolder) && writableFolder(executableFolder))
        return executableFolder;
#endif
#ifdef _WIN32
    fs::path data = envPath("APPDATA");
#else
    fs::path data = envPath("XDG_DATA_HOME");
    if (data.empty() && !homeFolder().empty()) data = homeFolder() / ".local" / "share";
#endif
    // With no data folder known, the executable's folder is returned even though it failed the
    // test above.
    if (data.empty()) return executableFolder;
    const fs::path folder = data / "zrconf";
    createFolderPath(folder);
    return folder;
}

fs::path programFolder() {
    return programFolderFor(executablePath().parent_path());
}

fs::path documentsFolder() {
#ifdef _WIN32
    wchar_t buffer[MAX_PATH];
    // The call writes up to MAX_PATH characters, so the buffer must not be smaller. S_FALSE, for a
    // folder that does not exist, also ends in an empty path.
    if (SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, buffer) != S_OK)
        return {};
    return fs::path(buffer);
#else
    const fs::path home = homeFolder();
    if (home.empty()) return {};
    if (fs::path xdg = xdgDocuments(home); !xdg.empty()) return xdg;
    return home / "Documents";
#endif
}

// On Windows through the system's conversion, which never throws: a broken sequence
// becomes U+FFFD instead of ending the program.
fs::path pathFromUtf8(std::string_view text) {
#ifdef _WIN32
    return fs::path(widen(text));
#else
    return fs::path(std::string(text));
#endif
}

std::string utf8Of(const fs::path& path) {
#ifdef _WIN32
    return narrow(path.native());
#else
    return path.native();
#endif
}

void createFolderPath(const fs::path& folder) {
    std::error_code ec;
    // The error_code overload keeps a failure from throwing; programFolderFor() returns its folder
    // either way.
    fs::create_directories(folder, ec);
}

// Unlike programFolderFor(), this creates nothing. On Windows the result is empty unless
// ZRCONF_HOME is set.
fs::path lockFolder() {
    if (fs::path home = envPath("ZRCONF_HOME"); !home.empty()) return home;
#ifdef _WIN32
    return {};
#else
    if (fs::path runtime = envPath("XDG_RUNTIME_DIR"); !runtime.empty()) return runtime;
    return fs::temp_directory_path();
#endif
}

}  // namespace zr::platform
