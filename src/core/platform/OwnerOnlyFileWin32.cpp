#include "core/platform/OwnerOnlyFile.h"

#include <fstream>
#include <system_error>

namespace zr::platform {

bool writeOwnerOnlyFile(const std::filesystem::path& path, std::string_view bytes) {
    // On Windows the file takes the access rights of its folder, which in the user's
    // profile belong to the user.
    std::filesystem::path temp = path;
    temp += L".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temp, ignored);
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(temp, path, error);  // replaces an existing file
    if (!error) return true;
    std::filesystem::remove(temp, error);
    return false;
}

}  // namespace zr::platform
