#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>

#include "core/platform/AtomicFile.h"

namespace zr::platform {

namespace fs = std::filesystem;

namespace {

bool fail(std::string* error, const std::string& what, int code = errno) {
    if (error) *error = what + ": " + std::strerror(code);
    return false;
}

fs::path folderOf(const fs::path& file) {
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

// What stands at the target now. A folder, or a file the user may not write, is refused:
// writing it in place would fail the same way.
struct Existing {
    bool exists = false;
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
};
std::optional<Existing> checkTarget(const fs::path& target, std::string* error) {
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) {
        if (errno == ENOENT) return Existing{};
        fail(error, "cannot write " + target.string());
        return std::nullopt;
    }
    if (S_ISDIR(st.st_mode)) {
        fail(error, "cannot write " + target.string(), EISDIR);
        return std::nullopt;
    }
    if (::access(target.c_str(), W_OK) != 0) {
        fail(error, "cannot write " + target.string());
        return std::nullopt;
    }
    return Existing{true, static_cast<mode_t>(st.st_mode & 07777), st.st_uid, st.st_gid};
}

// A new file beside the target, created with `mode` as open() gives it: the process's
// umask applies without being read or changed (other threads create files too).
int createTemporary(const fs::path& target, mode_t mode, std::string& name) {
    static std::atomic<unsigned> counter{std::random_device{}()};
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned n = counter.fetch_add(0x9E3779B9u) ^ static_cast<unsigned>(::getpid());
        std::string suffix(".");
        for (int i = 0; i < 6; ++i, n /= 36) suffix += kLetters[n % 36];
        name = target.string() + suffix;
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool writeAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::size_t room = diskSpaceFor(bytes.size() - done);
        if (room == 0) {
            errno = ENOSPC;
            return false;
        }
        const ssize_t n = ::write(fd, bytes.data() + done, room);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = ENOSPC;  // a write that takes nothing: the disk is full
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The new name in the folder survives a power cut only once the folder is on the disk.
void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool syncAndClose(int fd) {
    const bool synced = ::fsync(fd) == 0;
    const int syncError = errno;
    const bool closed = ::close(fd) == 0;
    if (!synced) errno = syncError;
    return synced && closed;
}

bool writeFileAtomically(const fs::path& path, std::string_view bytes, std::string* error,
                         FileAccess access) {
    const auto target = writeTarget(path);
    if (!target) return fail(error, "cannot write " + path.string(), ELOOP);
    const auto existing = checkTarget(*target, error);
    if (!existing) return false;

    const bool secret = access == FileAccess::OwnerOnly;
    std::string temp;
    const int fd = createTemporary(*target, secret ? 0600 : 0666, temp);
    if (fd < 0) return fail(error, "cannot create a file in " + folderOf(*target).string());
    // A replaced file keeps its mode and, where the system lets us, its owner; a secret
    // stays the owner's alone.
    if (existing->exists && !secret) {
        // Only the superuser may give a file away; for anyone else it becomes theirs, as
        // any file they write.
        [[maybe_unused]] const int given = ::fchown(fd, existing->owner, existing->group);
        ::fchmod(fd, existing->mode);
    }
    if (!writeAll(fd, bytes)) {
        const int code = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return fail(error, "cannot write " + temp, code);
    }
    if (!syncAndClose(fd)) {
        const int code = errno;
        ::unlink(temp.c_str());
        return fail(error, "cannot write " + temp, code);
    }
    if (::rename(temp.c_str(), target->c_str()) != 0) {
        const int code = errno;
        ::unlink(temp.c_str());
        return fail(error, "cannot replace " + target->string(), code);
    }
    syncFolder(folderOf(*target));
    return true;
}

bool canWriteFile(const fs::path& path, std::string* error) {
    const auto target = writeTarget(path);
    if (!target) return fail(error, "cannot write " + path.string(), ELOOP);
    if (!checkTarget(*target, error)) return false;
    const fs::path folder = folderOf(*target);
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return fail(error, "cannot create a file in " + folder.string());
    return true;
}

}  // namespace zr::platform
