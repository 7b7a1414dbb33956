#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zr::platform {

// The running program's own file.
std::filesystem::path executablePath();

// The folder of "CR.ini" and of the files the program keeps beside itself. The folder
// of the executable when it is writable (portable use) and, on Linux, not below /usr
// (where the system's packages install programs); otherwise the per-user data
// folder ($XDG_DATA_HOME/zrconf or ~/.local/share/zrconf), created when missing.
// ZRCONF_HOME overrides both (tests give each run a folder of its own).
std::filesystem::path programFolder();
// The same rule with the executable's folder given, for tests of the rule itself.
std::filesystem::path programFolderFor(const std::filesystem::path& executableFolder);

// The user's documents folder, or an empty path when the system does not know one.
// On Linux the XDG user-dirs entry, else ~/Documents.
std::filesystem::path documentsFolder();

// Text and paths meet only through these two: the program's texts are UTF-8, and on
// Windows a path built from a plain string would read its bytes in the ANSI code page
// (and turning a path with Cyrillic letters back into a plain string would fail).
std::filesystem::path pathFromUtf8(std::string_view text);
std::string utf8Of(const std::filesystem::path& path);

// Creates a folder and its missing parents; folders that exist are left alone and a
// failure is not an error (the caller goes on without the folder).
void createFolderPath(const std::filesystem::path& folder);

// Where the single-instance lock lives: ZRCONF_HOME when it is set (each such home is
// a separate installation), else the per-user runtime folder.
std::filesystem::path lockFolder();

}  // namespace zr::platform
