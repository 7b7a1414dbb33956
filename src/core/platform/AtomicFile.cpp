#include "core/platform/AtomicFile.h"

#include <fstream>
#include <sstream>
#include <system_error>

namespace zr::platform {

namespace fs = std::filesystem;

namespace {
// As many links as the system itself follows before it calls it a loop.
constexpr int kMaxLinks = 40;
}  // namespace

std::optional<fs::path> writeTarget(const fs::path& path) {
    fs::path p = path;
    for (int i = 0; i < kMaxLinks; ++i) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(p, ec))) return p;
        const fs::path next = fs::read_symlink(p, ec);
        if (ec) return p;
        p = next.is_absolute() ? next : p.parent_path() / next;
    }
    return std::nullopt;
}

bool readWholeFile(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // Read in one piece when the size is known; a file that grows meanwhile is read on.
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    std::string text;
    if (!ec) {
        text.resize(static_cast<std::size_t>(size));
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        text.resize(static_cast<std::size_t>(in.gcount()));
    }
    if (in) {
        std::ostringstream rest;
        rest << in.rdbuf();
        text += rest.str();
    }
    if (in.bad()) return false;
    out = std::move(text);
    return true;
}

}  // namespace zr::platform
