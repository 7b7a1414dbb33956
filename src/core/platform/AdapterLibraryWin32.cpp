#include <windows.h>

#include "core/platform/AdapterLibrary.h"

namespace zr::platform {

namespace {
constexpr const wchar_t* kLibraryName = L"VRUSB.dll";
constexpr const char* kEntryPoints[] = {"ZR_GetListDevices", "ZR_OpenDevice",     "ZR_CloseDevice",
                                        "ZR_Read",           "ZR_ReadNotTimeOut", "ZR_Write",
                                        "ZR_Purge",          "ZR_SetTimeouts"};
using CloseDevice = int(__stdcall*)(void** device);
}  // namespace

AdapterLibrary::~AdapterLibrary() {
    if (module_) FreeLibrary(static_cast<HMODULE>(module_));
}

void AdapterLibrary::load() {
    if (module_) return;
    // The adapter's library sits beside the program or is installed with the adapter's
    // driver in the system folder. The current folder is not searched: a library of that
    // name in a folder of documents would otherwise run inside the program.
    HMODULE m = LoadLibraryExW(kLibraryName, nullptr,
                               LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!m) return;
    for (const char* name : kEntryPoints) {
        if (!GetProcAddress(m, name)) {
            FreeLibrary(m);
            return;
        }
    }
    module_ = m;
    closeEntry_ = reinterpret_cast<void*>(GetProcAddress(m, "ZR_CloseDevice"));
}

void AdapterLibrary::closeDevice() {
    if (!module_ || !closeEntry_) return;
    void* device = nullptr;  // never opened
    reinterpret_cast<CloseDevice>(closeEntry_)(&device);
}

}  // namespace zr::platform
