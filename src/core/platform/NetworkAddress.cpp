/*
 * Reads and writes the text form of a serial port reached over the network, and tells such names
 * from local ones. Parsing eats the text from left to right (scheme, host, port, query) and stops
 * at the first part that is wrong, so the error names that part. The query is handed to a helper
 * that fills in the fixed line settings. The port name check runs the same parser on names that
 * carry a scheme mark, and looks at the others for a forgotten scheme.
 */
#include "core/platform/NetworkAddress.h"

#include <cctype>

#include "core/platform/NumberText.h"

namespace zr::platform {

namespace {

constexpr std::string_view kSchemeMark = "://";
constexpr std::size_t kMaxHost = 253;  // the longest host name DNS carries
constexpr std::size_t kMaxLabel = 63;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isAlnum(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

std::string lower(std::string_view text) {
    std::string out;
    for (char c : text) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Letters, digits and hyphens in dot-separated labels of 1..63 characters, no label
// starting or ending with a hyphen: a host name or a dotted IPv4 address.
bool validHostName(std::string_view host) {
    if (host.empty() || host.size() > kMaxHost) return false;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = host.find('.', start);
        if (end == std::string_view::npos) end = host.size();
        const std::string_view label = host.substr(start, end - start);
        // An empty label fails too, so "a..b" and a name with a dot at its end, such as "server.",
        // are refused.
        if (label.empty() || label.size() > kMaxLabel || label.front() == '-' ||
            label.back() == '-')
            return false;
        for (char c : label)
            if (!isAlnum(c) && c != '-') return false;
        if (end == host.size()) return true;
        start = end + 1;
    }
}

// Hexadecimal digits, colons and (for an embedded IPv4 part) dots; the system's resolver
// judges the rest.
bool validIpv6(std::string_view host) {
    // The shortest form is "::"; 45 characters is the longest, with an embedded IPv4 part. The
    // colon is required, so a bracketed host name or plain IPv4 address is refused.
    if (host.size() < 2 || host.size() > 45 || host.find(':') == std::string_view::npos)
        return false;
    for (char c : host)
        if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return false;
    return true;
}

std::optional<int> portNumber(std::string_view text) {
    const auto n = parseDecimalDigits(text, 65535);
    // Port 0 can't be connected to, so it is treated like text that is not a number.
    if (!n || *n == 0) return std::nullopt;
    return static_cast<int>(*n);
}

// "baud=N&format=F" in either order, each at most once.
std::optional<AddressError> parseQuery(std::string_view query, NetworkAddress& a) {
    std::optional<int> baud;
    std::optional<FrameFormat> format;
    std::size_t pos = 0;
    // The test is <= so that an empty last item is still looked at: an empty query or "baud=9600&"
    // yields an item without "=" and ends as a Query error. After a real last item pos is size + 1
    // and the loop stops.
    while (pos <= query.size()) {
        std::size_t end = query.find('&', pos);
        if (end == std::string_view::npos) end = query.size();
        const std::string_view item = query.substr(pos, end - pos);
        const std::size_t eq = item.find('=');
        if (eq == std::string_view::npos) return AddressError::Query;
        const std::string key = lower(item.substr(0, eq));
        const std::string_view value = item.substr(eq + 1);
        // The !baud test sends a second "baud" to the last branch, where it is a Query error like
        // an unknown key; "format" works the same way.
        if (key == "baud" && !baud) {
            const auto n = parseDecimalDigits(value, 1000000);
            // The limit keeps the number within an int before it is looked up. A speed outside the
            // list, such as 12345, is refused even though it is a valid number.
            if (!n || !speedIndexOf(static_cast<int>(*n))) return AddressError::Baud;
            baud = static_cast<int>(*n);
        } else if (key == "format" && !format) {
            format = parseFrameFormat(value);
            // parseFrameFormat drops hyphens, so they are ruled out here: "8n1" passes, "8-N-1"
            // does not.
            if (!format || value.find('-') != std::string_view::npos) return AddressError::Format;
        } else {
            return AddressError::Query;
        }
        pos = end + 1;
    }
    // The format alone says nothing of the speed the server runs at.
    if (!baud) return AddressError::Baud;
    // Written once the whole query has been accepted; a missing format means 8N1.
    a.fixedLine = LineSettings{*baud, format.value_or(FrameFormat::N1)};
    return std::nullopt;
}

}  // namespace

std::string NetworkAddress::text() const {
    std::string out = kind == NetworkKind::Rfc2217 ? "rfc2217://" : "tcp://";
    out += host.find(':') != std::string::npos ? "[" + host + "]" : host;
    out += ":" + std::to_string(port);
    if (fixedLine)
        out += "?baud=" + std::to_string(fixedLine->baud) +
               "&format=" + frameFormatName(fixedLine->format);
    return out;
}

bool isNetworkPortName(std::string_view name) {
    return name.find(kSchemeMark) != std::string_view::npos;
}

std::variant<NetworkAddress, AddressError> parseNetworkAddress(std::string_view text) {
    NetworkAddress a;
    const std::size_t mark = text.find(kSchemeMark);
    if (mark == std::string_view::npos) return AddressError::Scheme;
    const std::string scheme = lower(text.substr(0, mark));
    if (scheme == "rfc2217")
        a.kind = NetworkKind::Rfc2217;
    else if (scheme == "tcp")
        a.kind = NetworkKind::Raw;
    else
        return AddressError::Scheme;
    std::string_view rest = text.substr(mark + kSchemeMark.size());

    std::string_view host;
    if (!rest.empty() && rest.front() == '[') {
        const std::size_t close = rest.find(']');
        if (close == std::string_view::npos) return AddressError::Host;
        host = rest.substr(1, close - 1);
        if (!validIpv6(host)) return AddressError::Host;
        rest = rest.substr(close + 1);
        // Both branches must leave rest starting at the colon before the port, since the code
        // after them removes one character unseen.
        if (rest.empty() || rest.front() != ':') return AddressError::Port;
    } else {
        const std::size_t colon = rest.find(':');
        host = rest.substr(0, colon);
        if (!validHostName(host)) return AddressError::Host;
        if (colon == std::string_view::npos) return AddressError::Port;
        rest = rest.substr(colon);
    }
    a.host = std::string(host);

    rest.remove_prefix(1);  // the colon
    std::size_t digits = 0;
    while (digits < rest.size() && isDigit(rest[digits])) ++digits;
    const auto port = portNumber(rest.substr(0, digits));
    if (!port) return AddressError::Port;
    a.port = *port;
    rest.remove_prefix(digits);

    if (rest.empty()) return a;
    // Line settings are accepted for raw TCP alone; RFC 2217 has its own commands to set speed and
    // format over the connection.
    if (rest.front() != '?' || a.kind != NetworkKind::Raw) return AddressError::Query;
    if (const auto bad = parseQuery(rest.substr(1), a)) return *bad;
    return a;
}

// An empty result means no objection to the name, not that such a port exists.
std::optional<AddressError> checkPortName(std::string_view name) {
    if (isNetworkPortName(name)) {
        const auto parsed = parseNetworkAddress(name);
        if (const auto* error = std::get_if<AddressError>(&parsed)) return *error;
        return std::nullopt;
    }
    // "server:4001" or "10.0.0.7:4001": meant for the network, but without its scheme.
    if (name.find_first_of("/\\") != std::string_view::npos) return std::nullopt;
    // "COM3" has no colon and "COM3:" has nothing after it, so both pass as local names. Text
    // before the last colon and digits alone after it, as in "server:4001", give the Scheme error.
    const std::size_t colon = name.rfind(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == name.size())
        return std::nullopt;
    for (char c : name.substr(colon + 1))
        if (!isDigit(c)) return std::nullopt;
    return AddressError::Scheme;
}

}  // namespace zr::platform
