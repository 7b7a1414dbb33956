#include "core/platform/OwnerOnlyFile.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include <unistd.h>

namespace zr::platform {

bool writeOwnerOnlyFile(const std::filesystem::path& path, std::string_view bytes) {
    std::string temp = path.string() + ".XXXXXX";
    // mkstemp creates the file 0600, and it stays so: the secret is never readable by
    // others, not even for a moment.
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    bool ok = true;
    for (std::string_view left = bytes; ok && !left.empty();) {
        const ssize_t n = ::write(fd, left.data(), left.size());
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) left.remove_prefix(static_cast<std::size_t>(n));
    }
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

}  // namespace zr::platform
