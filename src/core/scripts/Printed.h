#pragma once

#include <cstdio>
#include <string>

namespace zr::scripts {

// printf into a string, for the texts whose form is given as a printf format.
template <typename... Args>
std::string printed(const char* format, Args... args) {
    const int n = std::snprintf(nullptr, 0, format, args...);
    if (n <= 0) return {};
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, args...);
    text.resize(static_cast<std::size_t>(n));
    return text;
}

}  // namespace zr::scripts
