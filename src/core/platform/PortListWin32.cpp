// The Windows port list: the text values of the SERIALCOMM device map, where every serial
// port driver (on-board, USB adapter, virtual) enters its port name.
#include <windows.h>

#include <vector>

#include "core/platform/PortList.h"
#include "core/platform/WideText.h"

namespace zr::platform {

std::vector<std::string> listPorts() {
    std::vector<std::string> names;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_QUERY_VALUE,
                      &key) != ERROR_SUCCESS)
        return names;
    DWORD count = 0, longestName = 0, longestData = 0;
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count,
                         &longestName, &longestData, nullptr, nullptr) == ERROR_SUCCESS) {
        // Sized from the key itself, so a long driver name cannot end the walk early.
        std::vector<wchar_t> valueName(longestName + 1);
        std::vector<BYTE> data(longestData + sizeof(wchar_t));
        for (DWORD i = 0; i < count; ++i) {
            DWORD nameLength = static_cast<DWORD>(valueName.size());
            DWORD dataLength = static_cast<DWORD>(data.size() - sizeof(wchar_t));
            DWORD type = 0;
            if (RegEnumValueW(key, i, valueName.data(), &nameLength, nullptr, &type, data.data(),
                              &dataLength) != ERROR_SUCCESS ||
                type != REG_SZ)
                continue;
            // Registry text need not end in a terminator: take the stored length, up to the
            // first terminator inside it.
            std::wstring port(reinterpret_cast<const wchar_t*>(data.data()),
                              dataLength / sizeof(wchar_t));
            port = port.substr(0, port.find(L'\0'));
            if (!port.empty()) names.push_back(narrow(port));
        }
    }
    RegCloseKey(key);
    sortPortNames(names);
    return names;
}

}  // namespace zr::platform
