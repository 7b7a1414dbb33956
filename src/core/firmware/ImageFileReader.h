#pragma once

#include <filesystem>

#include <optional>

#include "core/app/Log.h"
#include "core/firmware/ImageFile.h"
#include "core/link/ModbusFrame.h"

namespace zr::firmware {

// A chosen image file read whole into memory, for Parse image.
struct ImageFileRead {
    enum class Status {
        Read,
        Missing,     // "Файл не существует" / "File does not exist"
        TooLarge,    // longer than any image that could be accepted: never read
        Unreadable,  // cannot be opened or read completely: nothing happens
    };
    Status status = Status::Unreadable;
    link::Bytes bytes;
};

ImageFileRead readImageFile(const std::filesystem::path& path);

// Parse image for a file as read; a file too large to be an image is refused as too
// large. nullopt when there is nothing to check (a missing or unreadable file).
std::optional<ImageCheck> checkImageFile(const ImageFileRead& read, const ImageTarget& target,
                                         app::Log& log);

}  // namespace zr::firmware
