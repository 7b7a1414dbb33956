/*
 * Converts text between Windows-1251 and UTF-8 by way of single code points. One direction runs
 * each byte through decodeByte and appendUtf8, the other loops over nextUtf8 and encodeChar. Bytes
 * below 0x80 keep their value, those from 0xC0 are a fixed offset into the Cyrillic block, and
 * kHigh covers what lies between. Broken or unmappable UTF-8 does not stop a conversion but comes
 * out as '?'.
 */
#include "core/platform/Cp1251.h"

#include <array>
#include <cstdint>

namespace zr::platform {

namespace {

// Code points of bytes 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F in order. The one
// byte the code page leaves unassigned, 0x98, stands for U+0098 as on Windows, so that
// every byte survives the way into UTF-8 and back (a card name's checksum depends on it).
constexpr std::array<char32_t, 64> kHigh{
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

char32_t decodeByte(unsigned char b) {
    if (b < 0x80) return b;
    if (b >= 0xC0) return 0x0410 + (b - 0xC0);
    return kHigh[b - 0x80];
}

// Reverses decodeByte: U+0416 gives 0xC0 + 6 = 0xC6, and U+20AC is found at kHigh[8], so 0x88. -1
// means that the code page lacks the character.
int encodeChar(char32_t c) {
    if (c < 0x80) return static_cast<int>(c);
    if (c >= 0x0410 && c <= 0x044F) return static_cast<int>(0xC0 + (c - 0x0410));
    for (std::size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == c) return static_cast<int>(0x80 + i);
    return -1;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one UTF-8 sequence at `i`; advances `i`. Returns U+FFFD for a broken one.
char32_t nextUtf8(std::string_view s, std::size_t& i, bool& ok) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    // The lead byte's top bits give the number of continuation bytes; -1 marks a stray
    // continuation byte or a lead from 0xF8 up.
    int extra = b0 < 0x80 ? 0 : (b0 >> 5) == 0x6 ? 1 : (b0 >> 4) == 0xE ? 2 : (b0 >> 3) == 0x1E ? 3 : -1;
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) {
        ok = false;
        // Only one byte is skipped, so decoding picks up again at the next: a cut-off E2 82
        // becomes two '?' in utf8ToCp1251.
        ++i;
        return 0xFFFD;
    }
    // The mask drops the length bits: D0 90 starts as 0x10, and the loop makes it 0x10 << 6 | 0x10
    // = 0x410.
    char32_t c = extra == 0 ? b0 : b0 & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if ((b & 0xC0) != 0x80) {
            ok = false;
            ++i;
            return 0xFFFD;
        }
        c = (c << 6) | (b & 0x3F);
    }
    static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // Overlong forms (C0 80 for zero), surrogates and values past U+10FFFF are refused through ok
    // alone, and the whole sequence is skipped; callers must test ok, not the returned value.
    if (c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) ok = false;
    i += static_cast<std::size_t>(extra) + 1;
    return c;
}

}  // namespace

std::string cp1251ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char ch : bytes) appendUtf8(out, decodeByte(static_cast<unsigned char>(ch)));
    return out;
}

std::string utf8ToCp1251(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        bool ok = true;
        const char32_t c = nextUtf8(text, i, ok);
        const int b = ok ? encodeChar(c) : -1;
        out += b < 0 ? '?' : static_cast<char>(b);
    }
    return out;
}

bool isValidUtf8(std::string_view text) {
    bool ok = true;
    // nextUtf8 clears ok but does not set it, so the loop ends at the first fault; empty text is
    // valid.
    for (std::size_t i = 0; i < text.size() && ok;) nextUtf8(text, i, ok);
    return ok;
}

}  // namespace zr::platform
