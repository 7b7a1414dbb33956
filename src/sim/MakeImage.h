#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zr::sim {

// zrsim make-image: an ".eraw" image for trying the firmware page and zrctl flash on a
// simulated device, without a maker's file.
struct MakeImageOptions {
    std::uint8_t typeCode = 0;
    std::string versionText;  // "DOZE-01.30": the type's four letters, major and minor
    std::size_t payloadSize = 32768;
    std::optional<std::string> compileDate;  // "dd.mm.yyyy hh:mm:ss"; nullopt: now
    std::string out;
};

// Parses the words after "make-image"; on a usage error returns nullopt and sets `error`.
// "--" ends the options: a file name after it may start with "-".
std::optional<MakeImageOptions> parseMakeImageOptions(const std::vector<std::string>& args,
                                                      std::string& error);

// Writes the image (through the one image encoder of the core) and prints its path,
// version and payload size; 0 when written, 1 when the file could not be written, 2 on a
// usage error.
int runMakeImage(const std::vector<std::string>& args);

extern const char* const kMakeImageUsage;

}  // namespace zr::sim
