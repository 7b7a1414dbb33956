/*
 * Takes apart the command line texts that name a device or several ports, refusing a malformed one
 * as a whole.
 */
#include "core/fleet/FleetArguments.h"

#include "core/config/TextFields.h"

namespace zr::fleet {

std::optional<DeviceAt> parseDeviceAt(std::string_view text) {
    if (!text.starts_with(kDevicePrefix)) return std::nullopt;
    const auto at = text.rfind('@');
    // In "dev:COM3@0A" the last '@' is at 8 of 11 characters, leaving 11 - 8 - 1 = 2 for the
    // address. "dev:@0A" has it at 4, right after the prefix, and is refused for its empty port.
    if (at == std::string_view::npos || at <= kDevicePrefix.size() || text.size() - at - 1 != 2)
        return std::nullopt;
    const auto address = config::addressFromText(text.substr(at + 1), 0);
    if (!address || *address == 0) return std::nullopt;
    return DeviceAt{std::string(text.substr(kDevicePrefix.size(), at - kDevicePrefix.size())),
                    *address};
}

std::optional<std::vector<std::string>> splitPortList(std::string_view text) {
    std::vector<std::string> items;
    std::size_t start = 0;
    // `<=` lets the loop see the empty item after a last comma, so "P1," is refused, as is an
    // empty text.
    while (start <= text.size()) {
        const auto comma = text.find(',', start);
        const std::string_view item =
            text.substr(start, comma == std::string_view::npos ? std::string_view::npos
                                                               : comma - start);
        if (item.empty()) return std::nullopt;
        items.emplace_back(item);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return items;
}

}  // namespace zr::fleet
