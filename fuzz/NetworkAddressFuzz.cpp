// Network port addresses typed by a user (the port box, zrctl --port, CR.ini,
// ZRCONF_EXTRA_PORTS): an address taken names a host and a port only and writes back to
// itself; one refused is refused alike by the port name check.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "core/platform/NetworkAddress.h"
#include "support/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zr::platform;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto parsed = parseNetworkAddress(text);
    if (const auto* error = std::get_if<AddressError>(&parsed)) {
        // A name with a scheme is refused for the same reason wherever it is typed.
        if (isNetworkPortName(text)) ZR_FUZZ_CHECK(checkPortName(text) == *error);
        return 0;
    }
    const auto& a = std::get<NetworkAddress>(parsed);
    ZR_FUZZ_CHECK(!a.host.empty());
    ZR_FUZZ_CHECK(a.port >= 1 && a.port <= 65535);
    ZR_FUZZ_CHECK(a.host.find_first_of("/?#@ \\%&=\r\n\t[]") == std::string::npos);
    ZR_FUZZ_CHECK(a.kind == NetworkKind::Raw || !a.fixedLine);
    ZR_FUZZ_CHECK(!checkPortName(text));
    const std::string again = a.text();
    const auto reparsed = parseNetworkAddress(again);
    ZR_FUZZ_CHECK(std::holds_alternative<NetworkAddress>(reparsed));
    ZR_FUZZ_CHECK(std::get<NetworkAddress>(reparsed) == a);
    return 0;
}
