/*
 * Keeps device passwords on disk, one sub-folder per serial number. Saving writes the same bytes
 * to the record file and to a copy with the time in its name; reading back looks at the record
 * file alone. Both directions build their paths through the same helpers, so what was saved under
 * a serial number is found under it again.
 */
#include "core/protection/PasswordFiles.h"

#include <ctime>
#include <fstream>
#include <system_error>

#include "core/platform/AtomicFile.h"
#include "core/protection/ProtectionData.h"

namespace zr::protection {

namespace fs = std::filesystem;

namespace {

fs::path serialFolder(std::string_view folder, std::uint32_t serial) {
    return pathFromUtf8(folder) / std::to_string(serial);
}

}  // namespace

fs::path recordFilePath(std::string_view folder, std::uint32_t serial) {
    return serialFolder(folder, serial) / (std::to_string(serial) + "pass.txt");
}

// Serial 1234 with stamp 240131-235959 gives 1234/1234_240131-235959pass.txt.
fs::path datedCopyPath(std::string_view folder, std::uint32_t serial, std::string_view stamp) {
    return serialFolder(folder, serial) /
           (std::to_string(serial) + "_" + std::string(stamp) + "pass.txt");
}

std::string localStamp(platform::WallTime time) {
    const std::tm local = platform::localTime(time);
    char text[32];
    std::strftime(text, sizeof text, "%y%m%d-%H%M%S", &local);
    return text;
}

std::optional<std::string> readRecordFile(std::string_view folder, std::uint32_t serial) {
    if (folder.empty()) return std::nullopt;
    std::ifstream in(recordFilePath(folder, serial), std::ios::binary);
    if (!in) return std::nullopt;
    std::string password(kPasswordLength + 1, '\0');
    in.read(password.data(), static_cast<std::streamsize>(password.size()));
    // One byte more than a password is asked for: a 9-byte file must count as absent.
    if (in.gcount() != static_cast<std::streamsize>(kPasswordLength)) return std::nullopt;
    // Drops the spare ninth byte; left in, the string would fail the length checks made on
    // passwords elsewhere.
    password.resize(kPasswordLength);
    return password;
}

PasswordRecord savePasswordFiles(std::string_view folder, std::uint32_t serial,
                                 std::string_view password, platform::WallTime now, app::Log& log) {
    std::error_code error;
    if (folder.empty() || !fs::exists(pathFromUtf8(folder), error)) return PasswordRecord::NoFolder;
    // The result is not looked at: a folder that already exists is no error, and the return value
    // depends on the record file alone.
    fs::create_directory(serialFolder(folder, serial), error);
    // Cut to the one length that readRecordFile accepts. The callers pass 8 characters already.
    const std::string_view bytes = password.substr(0, kPasswordLength);
    const bool recorded = platform::writeFileAtomically(recordFilePath(folder, serial), bytes,
                                                        nullptr, platform::FileAccess::OwnerOnly);
    // The record file's failure in the form the users of the Windows program know.
    if (!recorded) log.success("error--1");
    // Tried even when the record file failed.
    platform::writeFileAtomically(datedCopyPath(folder, serial, localStamp(now)), bytes, nullptr,
                                  platform::FileAccess::OwnerOnly);
    return recorded ? PasswordRecord::Recorded : PasswordRecord::Failed;
}

}  // namespace zr::protection
