#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zr::platform {

// Who may read a file the program writes.
enum class FileAccess {
    Shared,     // as any file the user creates (the umask decides)
    OwnerOnly,  // a secret (a password record): 0600 on POSIX from the moment it exists
};

// Writes a whole file so that readers see either the old content or the new one, never
// half of it: the bytes go to a temporary file beside the target, which then replaces
// the target. On failure the target is untouched and `error` (when given) says why.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         std::string* error = nullptr, FileAccess access = FileAccess::Shared);

// Reads a whole file into `out`; false when it cannot be opened or read.
bool readWholeFile(const std::filesystem::path& path, std::string& out);

}  // namespace zr::platform
