/*
 * Reads versions out of image names, compares them and decides which names may be used as file
 * names. The two parsers share twoNumbers and differ in whether the type code must be known.
 */
#include "core/firmware/ImageName.h"

#include <string>

#include "core/firmware/TextScan.h"

namespace zr::firmware {

namespace {

// An empty part counts as no number, so "DOZE-.130" is refused.
bool allDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

std::optional<ImageVersion> twoNumbers(std::string_view text, std::string_view pattern) {
    const auto n = scanNumbers(text, pattern);
    if (n.size() != 2) return std::nullopt;
    return ImageVersion{n[0], n[1]};
}

}  // namespace

bool isNewer(const ImageVersion& a, const ImageVersion& b) {
    return a.major > b.major || (a.major == b.major && a.minor > b.minor);
}

bool deviceIsOlder(int firmwareVersion, const ImageVersion& image) {
    // Splits the packed number before comparing: 213 becomes 2.13, older than 2.14 but not older
    // than 2.13.
    return isNewer(image, ImageVersion{firmwareVersion / 100, firmwareVersion % 100});
}

std::optional<ImageVersion> versionAfterDash(std::string_view name) {
    const auto dash = name.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    return twoNumbers(name.substr(dash + 1), "%d.%d");
}

std::optional<ImageVersion> typedVersion(std::string_view name) {
    for (std::string_view type : kImageTypes) {
        if (name.substr(0, type.size()) != type) continue;
        const std::string pattern = std::string(type) + "-%d.%d";
        // The first matching type decides; if its numbers do not read, no other type is tried.
        return twoNumbers(name, pattern);
    }
    return std::nullopt;
}

bool isSafeImageName(std::string_view name) {
    // The shortest form is "ZOVA-1.2", 8 characters; this bound also keeps name[4] and substr(5)
    // within the name.
    if (name.size() > kMaxImageName || name.size() < 8) return false;
    bool knownType = false;
    for (std::string_view type : kImageTypes) knownType |= name.substr(0, 4) == type;
    if (!knownType || name[4] != '-') return false;
    const std::string_view version = name.substr(5);
    // Splits at the first dot, so in "DOZE-1.2.3" the rest, "2.3", fails the digit test.
    const auto dot = version.find('.');
    return dot != std::string_view::npos && allDigits(version.substr(0, dot)) &&
           allDigits(version.substr(dot + 1));
}

}  // namespace zr::firmware
