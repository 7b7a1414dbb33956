#define SECURITY_WIN32
#include <security.h>
#include <windows.h>

#include "core/platform/UserName.h"

namespace zr::platform {

std::string userDisplayName() {
    wchar_t buffer[256];
    ULONG size = 256;
    if (!GetUserNameExW(NameDisplay, buffer, &size)) return {};
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, buffer, static_cast<int>(size), nullptr, 0,
                                          nullptr, nullptr);
    std::string out(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, buffer, static_cast<int>(size), out.data(), bytes, nullptr,
                        nullptr);
    return out.substr(0, 255);
}

}  // namespace zr::platform
