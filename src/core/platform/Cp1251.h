#pragma once

#include <string>
#include <string_view>

namespace zr::platform {

// The Windows-1251 code page at the system's 8-bit boundaries: device texts, card
// names, scripts, text lists. Inside the program every text is UTF-8.
std::string cp1251ToUtf8(std::string_view bytes);
// Characters the code page lacks become '?'.
std::string utf8ToCp1251(std::string_view text);
bool isValidUtf8(std::string_view text);

}  // namespace zr::platform
