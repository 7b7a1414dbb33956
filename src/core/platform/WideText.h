#pragma once

#ifdef _WIN32
#include <string>
#include <string_view>

namespace zr::platform {

// The UTF-16 texts of the Windows API and the UTF-8 texts of the program. Broken
// sequences become U+FFFD rather than failing the call.
std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view wide);

}  // namespace zr::platform
#endif
