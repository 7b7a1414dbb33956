#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/LineSettings.h"

namespace zr::session {

// The line scan's ranges as a user types them, comma-separated, in the order to try:
// addresses "F0-F8,D0-D7,01" (hexadecimal, ranges with a hyphen), speeds "9600,19200",
// formats "8N1,8E1". What is given twice is tried once, where it came first. On a bad
// item nullopt, with `error` naming it and saying what is allowed, in the current
// language.
std::optional<std::vector<std::uint8_t>> parseScanAddresses(std::string_view text,
                                                            std::string& error);
std::optional<std::vector<int>> parseScanSpeeds(std::string_view text, std::string& error);
std::optional<std::vector<platform::FrameFormat>> parseScanFormats(std::string_view text,
                                                                   std::string& error);

// Addresses as that text again, runs of consecutive ones as ranges: "01-FF", "F0-F8,D0".
std::string scanAddressesText(const std::vector<std::uint8_t>& addresses);

}  // namespace zr::session
