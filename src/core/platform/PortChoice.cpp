/*
 * Builds the list of ports to offer and picks the entry to select. Names from the environment are
 * split and checked, then merged with the system's ports. The selection works on indexes into that
 * merged list, so they hold only until it is built again.
 */
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>

#include "core/platform/NetworkAddress.h"
#include "core/platform/PortList.h"

namespace zr::platform {

namespace {

// The end of the entry that starts at `pos`: the next separator, except that a network
// address ("rfc2217://host:4001", "tcp://[::1]:4001?baud=9600") keeps its own colons.
std::size_t entryEnd(const std::string& text, std::size_t pos, char separator) {
    std::size_t i = pos;
    while (i < text.size() && std::isalnum(static_cast<unsigned char>(text[i]))) ++i;
    if (i > pos && text.compare(i, 3, "://") == 0) {
        std::size_t end = i + 3;
        if (end < text.size() && text[end] == '[') end = text.find(']', end);
        if (end != std::string::npos) end = text.find(':', end);  // before the port number
        if (end != std::string::npos) end = text.find(separator, end + 1);
        return end == std::string::npos ? text.size() : end;
    }
    const std::size_t plain = text.find(separator, pos);
    return plain == std::string::npos ? text.size() : plain;
}

}  // namespace

std::vector<std::string> extraPorts() {
#ifdef _WIN32
    constexpr char kSeparator = ';';
#else
    constexpr char kSeparator = ':';
#endif
    std::vector<std::string> ports;
    const char* value = std::getenv("ZRCONF_EXTRA_PORTS");
    if (!value) return ports;
    const std::string text(value);
    // `end` is never below `pos`, so each round advances. After a trailing separator `pos` equals
    // the size and yields one empty name.
    for (std::size_t pos = 0; pos <= text.size();) {
        const std::size_t end = entryEnd(text, pos, kSeparator);
        const std::string name = text.substr(pos, end - pos);
        std::error_code ec;
        // The error_code overload makes a path that cannot be examined count as missing instead of
        // throwing.
        if (isNetworkPortName(name) ? !checkPortName(name)
                                    : !name.empty() && std::filesystem::exists(name, ec))
            ports.push_back(name);
        pos = end + 1;
    }
    return ports;
}

std::vector<std::string> listPortsWithExtras() {
    std::vector<std::string> names = listPorts();
    const std::vector<std::string> extras = extraPorts();
    names.insert(names.end(), extras.begin(), extras.end());
    // Also merges a port that is both listed by the system and named as an extra.
    sortPortNames(names);
    return names;
}

int choosePort(const std::vector<std::string>& names, const std::string& remembered,
               const std::vector<std::string>& extras) {
    const auto indexOf = [&](const std::string& name) {
        const auto it = std::find(names.begin(), names.end(), name);
        return it == names.end() ? -1 : static_cast<int>(it - names.begin());
    };
    if (const int i = indexOf(remembered); i >= 0 && !remembered.empty()) return i;
    // Extras are tried in their own order, not the list's; one that is absent from `names` is
    // passed over.
    for (const auto& extra : extras)
        if (const int i = indexOf(extra); i >= 0) return i;
    return names.empty() ? -1 : 0;
}

}  // namespace zr::platform
