#pragma once

#include <filesystem>
#include <string_view>

namespace zr::platform {

// Writes a file that holds a secret (a password record): readable and writable by its
// owner only (0600 on POSIX) from the moment it exists, and written to a temporary file
// beside `path` that is then renamed over it, so that the file is always either the old
// one or the whole new one. False when it could not be written; the temporary file is
// then removed.
bool writeOwnerOnlyFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace zr::platform
