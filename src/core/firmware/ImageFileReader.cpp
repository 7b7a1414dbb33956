/*
 * Loads an image file whole and passes it on for checking. readImageFile settles the status first,
 * and checkImageFile then either parses the bytes, refuses an oversized file or reports that there
 * is nothing to check.
 */
#include "core/firmware/ImageFileReader.h"

#include <fstream>
#include <system_error>

#include "core/app/Language.h"

namespace zr::firmware {

// The status starts as Unreadable, so the early returns that set nothing report exactly that.
ImageFileRead readImageFile(const std::filesystem::path& path) {
    ImageFileRead r;
    std::error_code ec;
    // With an error code, exists() also returns false when the query itself fails, so such a path
    // counts as Missing.
    if (!std::filesystem::exists(path, ec)) {
        r.status = ImageFileRead::Status::Missing;
        return r;
    }
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return r;
    // A file longer than the longest acceptable image is refused before it is read, so
    // that choosing a huge file by mistake costs no memory.
    if (size > kMaxImageFile) {
        r.status = ImageFileRead::Status::TooLarge;
        return r;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return r;
    r.bytes.resize(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(r.bytes.data()), static_cast<std::streamsize>(size));
    // A short read drops the partial bytes. An empty file passes as Read, and parseImage then
    // refuses its size.
    if (static_cast<std::uintmax_t>(in.gcount()) != size) {
        r.bytes.clear();
        return r;
    }
    r.status = ImageFileRead::Status::Read;
    return r;
}

std::optional<ImageCheck> checkImageFile(const ImageFileRead& read, const ImageTarget& target,
                                         app::Log& log) {
    switch (read.status) {
        case ImageFileRead::Status::Read:
            return parseImage(read.bytes, target, log);
        // Builds the refusal itself because no bytes were loaded; the version field stays unset.
        case ImageFileRead::Status::TooLarge: {
            ImageCheck check;
            check.refusal = app::tr2("Прошивка слишком большая", "Firmware is too large");
            log.error(check.refusal);
            return check;
        }
        case ImageFileRead::Status::Missing:
        case ImageFileRead::Status::Unreadable:
            break;
    }
    return std::nullopt;
}

}  // namespace zr::firmware
