#include "core/platform/AtomicFile.h"

#include <fstream>
#include <sstream>

namespace zr::platform {

bool readWholeFile(const std::filesystem::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) return false;
    out = buffer.str();
    return true;
}

}  // namespace zr::platform
