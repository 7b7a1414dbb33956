#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace zr::firmware {

// Reads numbers out of a text the way the C library's scanf reads a pattern of "%d",
// literal characters and white space: "%d" skips white space and takes an optional sign
// and digits, a space in the pattern skips any white space (also none), any other
// character must match. Stops at the first mismatch and returns the numbers read so far.
// A number too large for an int ends the scan (the C library leaves that undefined).
std::vector<int> scanNumbers(std::string_view text, std::string_view pattern);

}  // namespace zr::firmware
