#include <windows.h>

#include <fstream>
#include <optional>

#include "core/platform/AtomicFile.h"
#include "core/platform/Paths.h"

namespace zr::platform {

namespace fs = std::filesystem;

namespace {

bool fail(std::string* error, const std::string& what) {
    if (error) *error = what + ": error " + std::to_string(GetLastError());
    return false;
}

// The file a write lands in, when it may be written: a loop of links, a folder or a
// read-only file is refused, as writing it in place would be. `exists` tells whether a
// file is there to be replaced.
std::optional<fs::path> checkedTarget(const fs::path& path, bool& exists, std::string* error) {
    auto refuse = [&](const fs::path& what, const char* why) {
        if (error) *error = "cannot write " + utf8Of(what) + ": " + why;
        return std::nullopt;
    };
    const auto target = writeTarget(path);
    if (!target) return refuse(path, "a loop of links");
    const DWORD attributes = GetFileAttributesW(target->c_str());
    exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return refuse(*target, "it is a folder");
    if (exists && (attributes & FILE_ATTRIBUTE_READONLY))
        return refuse(*target, "the file is read-only");
    return target;
}

}  // namespace

// On Windows a new file takes the access rights of its folder, which in the user's
// profile belong to the user: both kinds of access come out the same. ReplaceFileW keeps
// the replaced file's attributes and access rights.
bool writeFileAtomically(const fs::path& path, std::string_view bytes, std::string* error,
                         FileAccess) {
    bool exists = false;
    const auto checked = checkedTarget(path, exists, error);
    if (!checked) return false;
    // ReplaceFileW needs the folder of the file it replaces: a bare file name (a file in
    // the current folder) fails with "the directory name is invalid".
    std::error_code ec;
    fs::path full = fs::absolute(*checked, ec);
    if (ec) full = *checked;
    const fs::path* target = &full;
    const fs::path temp = target->wstring() + L".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        const std::size_t room = diskSpaceFor(bytes.size());
        out.write(bytes.data(), static_cast<std::streamsize>(room));
        out.flush();
        if (!out || room < bytes.size()) {
            out.close();
            // The half-written temporary file goes: only the old file or the new one stays.
            DeleteFileW(temp.c_str());
            if (error)
                *error = "cannot write " + utf8Of(temp) +
                         (room < bytes.size() ? ": No space left on device" : "");
            return false;
        }
    }
    const bool replaced =
        exists ? ReplaceFileW(target->c_str(), temp.c_str(), nullptr,
                              REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0
               : MoveFileExW(temp.c_str(), target->c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (!replaced) {
        fail(error, "cannot replace " + utf8Of(*target));
        DeleteFileW(temp.c_str());
        return false;
    }
    return true;
}

bool canWriteFile(const fs::path& path, std::string* error) {
    bool exists = false;
    const auto target = checkedTarget(path, exists, error);
    if (!target) return false;
    const fs::path folder = target->has_parent_path() ? target->parent_path() : fs::path(L".");
    const fs::path probe = folder / L"zrconf-write-probe.tmp";
    HANDLE h = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) return fail(error, "cannot create a file in " + utf8Of(folder));
    CloseHandle(h);
    return true;
}

}  // namespace zr::platform
