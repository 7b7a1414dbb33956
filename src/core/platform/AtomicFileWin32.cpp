#include <windows.h>

#include <fstream>

#include "core/platform/AtomicFile.h"

namespace zr::platform {

// On Windows a new file takes the access rights of its folder, which in the user's
// profile belong to the user: both kinds of access come out the same.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         std::string* error, FileAccess) {
    const std::filesystem::path temp = path.wstring() + L".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            if (error) *error = "cannot write " + temp.string();
            return false;
        }
    }
    if (!MoveFileExW(temp.c_str(), path.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(temp.c_str());
        if (error) *error = "cannot replace " + path.string();
        return false;
    }
    return true;
}

}  // namespace zr::platform
