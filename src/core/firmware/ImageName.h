#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace zr::firmware {

// Images of the update server and the store are named by type code, "-", major "."
// minor, as in the version text: "DOZE-01.30"; the store file adds ".eraw".

inline constexpr std::array<std::string_view, 5> kImageTypes{"VAZA", "ZOVA", "VIVO", "DOZE",
                                                             "DUZI"};
// The longest name the 16-byte name field of the server's messages carries.
inline constexpr std::size_t kMaxImageName = 15;

struct ImageVersion {
    int major = 0;
    int minor = 0;
    bool operator==(const ImageVersion&) const = default;
};

// Higher major wins, then higher minor.
bool isNewer(const ImageVersion& a, const ImageVersion& b);
// Whether a device at firmwareVersion (major x 100 + minor) runs older firmware.
bool deviceIsOlder(int firmwareVersion, const ImageVersion& image);

// The version after the first "-", read as "%d.%d".
std::optional<ImageVersion> versionAfterDash(std::string_view name);
// The version of a name that reads with one of "VAZA-%d.%d" ... "DUZI-%d.%d".
std::optional<ImageVersion> typedVersion(std::string_view name);

// A name that may become a file name: exactly one of the five type codes, "-", digits,
// ".", digits, at most 15 characters. Names from outside (the update server) are used
// only when they pass: no separators, no "..", nothing else.
bool isSafeImageName(std::string_view name);

}  // namespace zr::firmware
