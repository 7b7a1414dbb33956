#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "core/platform/PortList.h"

namespace zr::platform {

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
    for (std::size_t pos = 0; pos <= text.size();) {
        std::size_t end = text.find(kSeparator, pos);
        if (end == std::string::npos) end = text.size();
        const std::string name = text.substr(pos, end - pos);
        std::error_code ec;
        if (!name.empty() && std::filesystem::exists(name, ec)) ports.push_back(name);
        pos = end + 1;
    }
    return ports;
}

std::vector<std::string> listPortsWithExtras() {
    std::vector<std::string> names = listPorts();
    const std::vector<std::string> extras = extraPorts();
    names.insert(names.end(), extras.begin(), extras.end());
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
    for (const auto& extra : extras)
        if (const int i = indexOf(extra); i >= 0) return i;
    return names.empty() ? -1 : 0;
}

}  // namespace zr::platform
