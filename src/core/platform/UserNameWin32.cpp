#include <windows.h>
// After windows.h, which the security header needs.
#define SECURITY_WIN32
#include <security.h>

#include <vector>

#include "core/platform/UserName.h"
#include "core/platform/WideText.h"

namespace zr::platform {

namespace {

// The display name that the account gives ("Ivanov Ivan"); on a computer outside a domain
// an account may have none.
std::wstring displayName() {
    ULONG size = 256;
    std::vector<wchar_t> buffer(size);
    if (!GetUserNameExW(NameDisplay, buffer.data(), &size)) {
        if (GetLastError() != ERROR_MORE_DATA) return {};
        buffer.resize(size + 1);
        if (!GetUserNameExW(NameDisplay, buffer.data(), &size)) return {};
    }
    return std::wstring(buffer.data(), size);
}

std::wstring loginName() {
    DWORD size = 257;  // UNLEN + 1
    std::vector<wchar_t> buffer(size);
    if (!GetUserNameW(buffer.data(), &size) || size == 0) return {};
    return std::wstring(buffer.data(), size - 1);  // the count includes the terminator
}

// At most `limit` bytes, never ending inside a character.
std::string cutUtf8(std::string text, std::size_t limit) {
    if (text.size() <= limit) return text;
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
    return text;
}

}  // namespace

std::string userDisplayName() {
    std::wstring name = displayName();
    if (name.empty()) name = loginName();
    return cutUtf8(narrow(name), 255);
}

}  // namespace zr::platform
