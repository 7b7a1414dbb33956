/*
 * Converts the text to Windows-1251 before escaping it, so a Cyrillic letter takes one "%" group
 * rather than the two its UTF-8 bytes would need.
 */
#include "core/net/UrlEncoding.h"

#include "core/platform/Cp1251.h"

namespace zr::net {

std::string urlEncode1251(std::string_view utf8) {
    static constexpr char kDigits[] = "0123456789abcdef";
    const std::string bytes = platform::utf8ToCp1251(utf8);
    std::string out;
    // Three characters per byte is the worst case, so the loop never has to reallocate.
    out.reserve(bytes.size() * 3);
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9')) {
            out += ch;
        } else if (b == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kDigits[b >> 4];
            out += kDigits[b & 0x0F];
        }
    }
    return out;
}

}  // namespace zr::net
