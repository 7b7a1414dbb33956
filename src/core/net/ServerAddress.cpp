/*
 * Reads a server setting from left to right into scheme, host and port, and builds URLs from the
 * result. The parser strips surrounding blanks, the scheme and one closing slash, then splits host
 * from port, with a branch of its own for bracketed IPv6. Host characters are checked against a
 * list of allowed ones, so url() can join the parts without escaping.
 */
#include "core/net/ServerAddress.h"

#include <cctype>

namespace zr::net {

namespace {

constexpr std::size_t kMaxHostLength = 253;

bool isNameChar(char c) {
    // The cast matters: isalnum is undefined for the negative values a plain char can hold.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_';
}

bool isIpv6Char(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// `prefix` must be in lower case, because only the characters of `s` are lowered.
bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

std::optional<int> parsePort(std::string_view text) {
    // Five digits at most keep the sum far inside an int. Leading zeros pass, so "00080" is port
    // 80.
    if (text.empty() || text.size() > 5) return std::nullopt;
    int port = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        port = port * 10 + (c - '0');
    }
    if (port < 1 || port > 65535) return std::nullopt;
    return port;
}

}  // namespace

std::string ServerAddress::url(std::string_view path) const {
    std::string u = (secure ? "https://" : "http://") + host;
    // The port is left out only when it is the scheme's own: http on port 443 still gets ":443".
    if (port != (secure ? 443 : 80)) u += ":" + std::to_string(port);
    u += path;
    return u;
}

std::optional<ServerAddress> parseServerAddress(std::string_view text) {
    text = trimmed(text);
    ServerAddress a;
    if (startsWithNoCase(text, "http://")) {
        text.remove_prefix(7);
    } else if (startsWithNoCase(text, "https://")) {
        text.remove_prefix(8);
        a.secure = true;
        a.port = 443;
    }
    // Only one slash is taken off: "host//" keeps one, which is no name character, and is refused.
    if (!text.empty() && text.back() == '/') text.remove_suffix(1);
    if (text.empty()) return std::nullopt;

    std::string_view rest;
    if (text.front() == '[') {
        const auto close = text.find(']');
        // The opening bracket is at index 0, so at least two characters must lie between the two:
        // "[::]" closes at 3 and passes, "[:]" closes at 2.
        if (close == std::string_view::npos || close < 3) return std::nullopt;
        const std::string_view inner = text.substr(1, close - 1);
        for (char c : inner)
            if (!isIpv6Char(c)) return std::nullopt;
        a.host = std::string(text.substr(0, close + 1));
        rest = text.substr(close + 1);
    } else {
        // The first colon ends the name, so IPv6 without brackets fails: "::1" has an empty name,
        // and "fe80::1" leaves ":1" as its port.
        const auto colon = text.find(':');
        const std::string_view name = text.substr(0, colon);
        if (name.empty() || name.size() > kMaxHostLength || name.front() == '.' ||
            name.front() == '-')
            return std::nullopt;
        for (char c : name)
            if (!isNameChar(c)) return std::nullopt;
        a.host = std::string(name);
        // The colon stays in `rest`, so "host:" reaches parsePort with an empty text and is
        // refused rather than given the default port.
        rest = colon == std::string_view::npos ? std::string_view{} : text.substr(colon);
    }
    if (!rest.empty()) {
        if (rest.front() != ':') return std::nullopt;
        const auto port = parsePort(rest.substr(1));
        if (!port) return std::nullopt;
        a.port = *port;
    }
    return a;
}

}  // namespace zr::net
