#pragma once

#include <filesystem>
#include <string_view>

namespace zr::platform {

enum class FileAccess {
    Shared,     // readable by everyone (0644 on POSIX)
    OwnerOnly,  // readable and writable by the owner only (0600): files that hold secrets
};

// Writes `bytes` to a temporary file beside `path` and renames it over `path`, so that
// the file is always either the old one or the whole new one, never half written.
// False when the file could not be written; the temporary file is then removed.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, FileAccess access);

}  // namespace zr::platform
