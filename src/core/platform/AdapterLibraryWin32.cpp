#include "core/platform/AdapterLibrary.h"

#ifdef _WIN32
#include <windows.h>

namespace zr::platform {

namespace {
constexpr const char* kLibraryName = "VRUSB.dll";
constexpr const char* kEntryPoints[] = {"ZR_GetListDevices", "ZR_OpenDevice",      "ZR_CloseDevice", "ZR_Read",
                                        "ZR_ReadNotTimeOut", "ZR_Write",           "ZR_Purge",       "ZR_SetTimeouts"};
using CloseDevice = int(__stdcall*)(void** device);
}  // namespace

AdapterLibrary::~AdapterLibrary() {
    if (module_) FreeLibrary(static_cast<HMODULE>(module_));
}

void AdapterLibrary::load() {
    if (module_) return;
    HMODULE m = LoadLibraryA(kLibraryName);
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
#endif
