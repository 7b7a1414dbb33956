#include <windows.h>

#include <fstream>

#include "core/platform/AtomicFile.h"

namespace zr::platform {

namespace fs = std::filesystem;

namespace {

bool fail(std::string* error, const std::string& what) {
    if (error) *error = what + ": error " + std::to_string(GetLastError());
    return false;
}

// A folder or a read-only file is refused, as writing it in place would be.
bool checkTarget(const fs::path& target, bool& exists, std::string* error) {
    const DWORD attributes = GetFileAttributesW(target.c_str());
    exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (!exists) return true;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        if (error) *error = "cannot write " + target.string() + ": it is a folder";
        return false;
    }
    if (attributes & FILE_ATTRIBUTE_READONLY) {
        if (error) *error = "cannot write " + target.string() + ": the file is read-only";
        return false;
    }
    return true;
}

}  // namespace

// On Windows a new file takes the access rights of its folder, which in the user's
// profile belong to the user: both kinds of access come out the same. ReplaceFileW keeps
// the replaced file's attributes and access rights.
bool writeFileAtomically(const fs::path& path, std::string_view bytes, std::string* error,
                         FileAccess) {
    const auto target = writeTarget(path);
    if (!target) {
        if (error) *error = "cannot write " + path.string() + ": a loop of links";
        return false;
    }
    bool exists = false;
    if (!checkTarget(*target, exists, error)) return false;
    const fs::path temp = target->wstring() + L".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            if (error) *error = "cannot write " + temp.string();
            return false;
        }
    }
    const bool replaced =
        exists ? ReplaceFileW(target->c_str(), temp.c_str(), nullptr,
                              REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0
               : MoveFileExW(temp.c_str(), target->c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (!replaced) {
        fail(error, "cannot replace " + target->string());
        DeleteFileW(temp.c_str());
        return false;
    }
    return true;
}

bool canWriteFile(const fs::path& path, std::string* error) {
    const auto target = writeTarget(path);
    if (!target) {
        if (error) *error = "cannot write " + path.string() + ": a loop of links";
        return false;
    }
    bool exists = false;
    if (!checkTarget(*target, exists, error)) return false;
    const fs::path folder = target->has_parent_path() ? target->parent_path() : fs::path(L".");
    const fs::path probe = folder / L"zrconf-write-probe.tmp";
    HANDLE h = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) return fail(error, "cannot create a file in " + folder.string());
    CloseHandle(h);
    return true;
}

}  // namespace zr::platform
