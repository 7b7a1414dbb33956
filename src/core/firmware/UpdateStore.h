#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/firmware/ImageName.h"
#include "core/firmware/UpdateMessages.h"

namespace zr::firmware {

// The local store of firmware images: the folder "firmware" beside the program, one
// ".eraw" file per image, named by the image name. Shared by every update job and used
// offline; files are replaced whole, so a job never sees half of one.
class UpdateStore {
  public:
    explicit UpdateStore(std::filesystem::path folder) : folder_(std::move(folder)) {}
    // The store of this installation: "firmware" in the program folder.
    static UpdateStore ofProgram();

    const std::filesystem::path& folder() const { return folder_; }
    // The file of an image; nullopt for a name that is not a safe image name.
    std::optional<std::filesystem::path> fileOf(std::string_view name) const;

    // Whether the store holds the image a query answer describes: its file reads whole,
    // its length after the header (version length + date length + 10) is the image
    // length, and the CRC-32 of those bytes is the image's.
    bool holds(const QueryAnswer& answer) const;

    // Writes an image as an ".eraw" file with its name as version text and its time,
    // in local time, as compile date; creates the folder when needed. False when the
    // name is not a safe image name or the file cannot be written.
    bool write(const std::string& name, std::uint32_t time, std::span<const std::uint8_t> image,
               std::string* error = nullptr) const;

    // The newest stored image whose file name starts with `typePrefix` (type code and
    // "-"), its version read from the file name; the first found wins a tie.
    struct Found {
        std::string name;
        ImageVersion version;
    };
    std::optional<Found> newest(std::string_view typePrefix) const;

  private:
    std::filesystem::path folder_;
};

// The bytes of a store file after its header, or nullopt when its texts run past its end.
std::optional<std::span<const std::uint8_t>> storedImage(std::span<const std::uint8_t> file);

}  // namespace zr::firmware
