#include "core/platform/PortList.h"

#ifdef _WIN32
#include <windows.h>

namespace zr::platform {

std::vector<std::string> listPorts() {
    std::vector<std::string> names;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return names;
    for (DWORD i = 0;; ++i) {
        char valueName[256];
        DWORD valueLen = sizeof valueName;
        BYTE data[256];
        DWORD dataLen = sizeof data;
        DWORD type = 0;
        if (RegEnumValueA(key, i, valueName, &valueLen, nullptr, &type, data, &dataLen) !=
            ERROR_SUCCESS)
            break;
        if (type == REG_SZ && dataLen > 0)
            names.emplace_back(reinterpret_cast<const char*>(data), strnlen(reinterpret_cast<const char*>(data), dataLen));
    }
    RegCloseKey(key);
    sortPortNames(names);
    return names;
}

}  // namespace zr::platform
#endif
