#include "core/platform/AtomicFile.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <sstream>
#include <system_error>

namespace zr::platform {

namespace fs = std::filesystem;

namespace {
// Bytes the disk still takes; the largest value: no limit.
constexpr std::uint64_t kNoLimit = UINT64_MAX;
std::atomic<std::uint64_t> diskSpace{kNoLimit};
// As many links as the system itself follows before it calls it a loop.
constexpr int kMaxLinks = 40;
}  // namespace

void limitDiskSpaceForTests(std::optional<std::uint64_t> bytes) {
    diskSpace = bytes ? std::min(*bytes, kNoLimit - 1) : kNoLimit;
}

std::size_t diskSpaceFor(std::size_t wanted) {
    std::uint64_t left = diskSpace.load();
    while (left != kNoLimit) {
        const std::uint64_t taken = std::min<std::uint64_t>(left, wanted);
        if (diskSpace.compare_exchange_weak(left, left - taken)) return static_cast<std::size_t>(taken);
    }
    return wanted;
}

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
