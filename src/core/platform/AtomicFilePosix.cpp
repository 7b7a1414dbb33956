#include "core/platform/AtomicFile.h"

#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zr::platform {

namespace {

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes, FileAccess access) {
    std::string temp = path.string() + ".XXXXXX";
    // mkstemp creates the file 0600: a secret is never readable by others, not even for
    // the moment before the mode is set.
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    bool ok = access == FileAccess::OwnerOnly || ::fchmod(fd, 0644) == 0;
    ok = ok && writeAll(fd, bytes) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

}  // namespace zr::platform
