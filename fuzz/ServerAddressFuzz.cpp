// The server addresses the settings give ("host[:port]"): whatever the text, an address
// taken from it names a server only, never a path, a query or a user.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/net/ServerAddress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zr;
    const auto address =
        net::parseServerAddress(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!address) return 0;
    if (address->host.empty() || address->port < 1 || address->port > 65535) __builtin_trap();
    if (address->host.find_first_of("/?#@ \\%\r\n\t") != std::string::npos) __builtin_trap();
    const std::string url = address->url("/p");
    const bool scheme = url.rfind(address->secure ? "https://" : "http://", 0) == 0;
    if (!scheme || url.substr(url.size() - 2) != "/p") __builtin_trap();
    return 0;
}
