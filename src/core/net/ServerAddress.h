#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zr::net {

// A web server as the settings name it: "host" or "host:port" (port 80 when none is
// given), optionally written with "http://" in front and "/" behind. "https://" in front
// asks for an encrypted connection (port 443 when none is given), for servers that offer
// one. Only a plain host name or address is taken: a text that would carry a path, a
// query or a user name into the request is refused.
struct ServerAddress {
    std::string host;  // a name, an IPv4 address or a bracketed IPv6 address
    int port = 80;
    bool secure = false;

    // "http://host[:port]" (or https) followed by `path`, which begins with "/".
    std::string url(std::string_view path) const;
};

std::optional<ServerAddress> parseServerAddress(std::string_view text);

}  // namespace zr::net
