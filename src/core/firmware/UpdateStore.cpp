/*
 * Keeps firmware images as files in one folder, each named after its image, and finds them again
 * by name or by type. An image is wrapped with a name and a date when written; reading skips that
 * header to reach the bare image, since the server's length and checksum describe the image alone.
 * Nothing is cached: each lookup goes to the folder again, so files added or removed meanwhile are
 * noticed.
 */
#include "core/firmware/UpdateStore.h"

#include <cctype>
#include <chrono>
#include <system_error>

#include "core/firmware/CompileTime.h"
#include "core/firmware/ImageFile.h"
#include "core/firmware/LittleEndian.h"
#include "core/link/Crc32.h"
#include "core/platform/AtomicFile.h"
#include "core/platform/Clock.h"
#include "core/platform/Paths.h"

namespace zr::firmware {

namespace {

constexpr const char* kExtension = ".eraw";

bool hasImageExtension(const std::filesystem::path& file) {
    std::string ext = file.extension().string();
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF, which a plain char can hold.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == kExtension;
}

std::span<const std::uint8_t> bytesOf(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

}  // namespace

UpdateStore UpdateStore::ofProgram() {
    return UpdateStore(platform::programFolder() / "firmware");
}

// The one place where a name becomes a path; a name that fails the check never reaches the file
// system through holds() or write().
std::optional<std::filesystem::path> UpdateStore::fileOf(std::string_view name) const {
    if (!isSafeImageName(name)) return std::nullopt;
    return folder_ / (std::string(name) + kExtension);
}

// Finds the image behind two texts of variable length, testing each stored length against the
// file's size before relying on it. With a version of 8 bytes and a date of 20 the image starts at
// 8 + 20 + 10 = 38; a file of exactly 38 bytes gives an empty image, a shorter one nullopt.
std::optional<std::span<const std::uint8_t>> storedImage(std::span<const std::uint8_t> file) {
    if (file.size() < kImageFixedHeader) return std::nullopt;
    const std::size_t versionLength = le16(file, 6);
    const std::size_t dateAt = kImageFixedHeader + versionLength;
    if (dateAt + 2 > file.size()) return std::nullopt;
    const std::size_t dateLength = le16(file, dateAt);
    const std::size_t header = versionLength + dateLength + 10;
    if (header > file.size()) return std::nullopt;
    return file.subspan(header);
}

bool UpdateStore::holds(const QueryAnswer& answer) const {
    const auto file = fileOf(answer.name);
    std::string bytes;
    if (!file || !platform::readWholeFile(*file, bytes)) return false;
    const auto image = storedImage(bytesOf(bytes));
    // A damaged file or an older image under the same name fails here and counts as not held, so
    // the caller fetches it again. The size goes first, which spares the checksum when the lengths
    // differ.
    return image && image->size() == answer.length && link::crc32NoFinal(*image) == answer.crc;
}

bool UpdateStore::write(const std::string& name, std::uint32_t time,
                        std::span<const std::uint8_t> image, std::string* error) const {
    const auto file = fileOf(name);
    if (!file) {
        if (error) *error = "not an image name";
        return false;
    }
    const auto when = std::chrono::system_clock::from_time_t(static_cast<std::time_t>(time));
    // The server's seconds are turned into local time, so the date text depends on the time zone
    // of this machine.
    const std::string date = formatCompileTime(compileTimeOf(platform::localTime(when)));
    const link::Bytes bytes = buildImageFile(name, date, image);
    platform::createFolderPath(folder_);
    return platform::writeFileAtomically(
        *file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
}

std::optional<UpdateStore::Found> UpdateStore::newest(std::string_view typePrefix) const {
    std::optional<Found> best;
    std::error_code ec;
    // With the error code a missing or unreadable folder ends the loop instead of throwing, and
    // the result is then nullopt, or the best found so far.
    std::filesystem::directory_iterator it(folder_, ec);
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (!hasImageExtension(it->path())) continue;
        const std::string name = it->path().stem().string();
        // Only a file that can be opened again by its image name is worth offering.
        if (typePrefix.size() != 5 || name.compare(0, 5, typePrefix) != 0 || !isSafeImageName(name))
            continue;
        // A name that yields no version is passed over, as there is nothing to rank it by.
        const auto version = typedVersion(name);
        if (version && (!best || isNewer(*version, best->version))) best = Found{name, *version};
    }
    return best;
}

}  // namespace zr::firmware
