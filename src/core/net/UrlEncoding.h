#pragma once

#include <string>
#include <string_view>

namespace zr::net {

// A value of a report's query string. The text goes over the Windows-1251 code page
// byte by byte: ASCII letters and digits stay, a space becomes "+", every other byte
// becomes "%" and two lower-case hexadecimal digits ("Цех 2" -> "%d6%e5%f5+2").
// Characters the code page lacks travel as "?" (%3f).
std::string urlEncode1251(std::string_view utf8);

}  // namespace zr::net
