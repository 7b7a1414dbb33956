#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/platform/LineSettings.h"

namespace zr::platform {

// The two kinds of port a serial device server offers.
enum class NetworkKind {
    Rfc2217,  // Telnet with COM port control: the program sets speed and format at the server
    Raw,      // bare bytes: speed and format are fixed at the server
};

// A port reached over the network, as a user writes it:
//   rfc2217://HOST:PORT
//   tcp://HOST:PORT[?baud=N[&format=8N1]]
// HOST is a host name, an IPv4 address or an IPv6 address in brackets. The query of a raw
// port tells the program what the server's line is set to (format 8N1 unless given).
struct NetworkAddress {
    NetworkKind kind = NetworkKind::Rfc2217;
    std::string host;  // without the brackets of an IPv6 address
    int port = 0;
    std::optional<LineSettings> fixedLine;

    // The address written the one way the program writes it (scheme in lower case).
    std::string text() const;
    bool operator==(const NetworkAddress&) const = default;
};

// What is wrong with a typed network address.
enum class AddressError {
    Scheme,  // not rfc2217:// or tcp://
    Host,    // missing, or characters a host name or address cannot hold
    Port,    // missing, or not a number 1..65535
    Baud,    // ?baud= is not one of the five speeds
    Format,  // ?format= is not 8N1, 8N2, 8O1 or 8E1
    Query,   // anything else after the port, or settings given for an rfc2217 port
};

// A name is meant as a network port when it carries a scheme ("...://").
bool isNetworkPortName(std::string_view name);

// Parses a typed network address; spaces, a path or anything unknown are refused.
std::variant<NetworkAddress, AddressError> parseNetworkAddress(std::string_view text);

// A name typed into a port field: a network address must parse; "host:port" without a
// scheme is refused too (it is no local port either); any other name is a local port.
// nullopt when the name can be tried.
std::optional<AddressError> checkPortName(std::string_view name);

}  // namespace zr::platform
