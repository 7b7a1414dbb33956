#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zr::platform {

// Who may read a file the program writes.
enum class FileAccess {
    Shared,     // as any file the user creates (the umask decides), or as the file it replaces
    OwnerOnly,  // a secret (a password record): 0600 on POSIX from the moment it exists
};

// Writes a whole file so that readers see either the old content or the new one, never
// half of it: the bytes go to a temporary file beside the target, which then replaces
// the target. On failure the target is untouched and `error` (when given) says why.
// A symbolic link is written through: the file it points to gets the new content and the
// link stays. A target that the user may not write is refused, as writing it in place
// would be; a replaced file keeps its access mode.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                         std::string* error = nullptr, FileAccess access = FileAccess::Shared);

// Whether writeFileAtomically could write `path` now: not a folder, not read-only, in a
// folder where files can be made. False with `error` set (when given) otherwise.
bool canWriteFile(const std::filesystem::path& path, std::string* error = nullptr);

// The file a write to `path` lands in: `path` itself, or for a symbolic link the file at
// the end of its chain of links (which need not exist yet); nullopt for a loop of links.
std::optional<std::filesystem::path> writeTarget(const std::filesystem::path& path);

// A disk that fills up, for tests: once `bytes` more bytes have gone into the files the
// program writes (writeFileAtomically, the help file's download), every further byte
// meets "No space left on device". nullopt, the default, lifts the limit.
void limitDiskSpaceForTests(std::optional<std::uint64_t> bytes);
// How many of `wanted` bytes the disk takes now: all of them unless a test limits it.
std::size_t diskSpaceFor(std::size_t wanted);

// Reads a whole file into `out`; false when it cannot be opened or read.
bool readWholeFile(const std::filesystem::path& path, std::string& out);

#ifndef _WIN32
// Flushes a descriptor to the disk and closes it whatever the flush gave: false when
// either failed, with errno from the first failure.
bool syncAndClose(int fd);
#endif

}  // namespace zr::platform
