#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zr::fleet {

// A device named on a command line as "dev:PORT@ADDR": the port as given (it may itself
// hold '@' or ':', the address is after the last '@') and an address of two hexadecimal
// digits other than the broadcast 00.
struct DeviceAt {
    std::string port;
    std::uint8_t address = 0;
};
inline constexpr std::string_view kDevicePrefix = "dev:";
// Nothing when the text does not start with "dev:" or its address is not as above.
std::optional<DeviceAt> parseDeviceAt(std::string_view text);

// "P1,P2,...": the ports of several lines; nothing when an item is empty.
std::optional<std::vector<std::string>> splitPortList(std::string_view text);

}  // namespace zr::fleet
