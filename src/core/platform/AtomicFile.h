#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zr::platform {

// Writes a whole file so that readers see either the old content or the new one, never
// half of it: the bytes go to a temporary file beside the target, which then replaces
// the target. On failure the target is untouched and `error` (when given) says why.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         std::string* error = nullptr);

// Reads a whole file into `out`; false when it cannot be opened or read.
bool readWholeFile(const std::filesystem::path& path, std::string& out);

}  // namespace zr::platform
