#include <windows.h>

#include <string>

#include "core/platform/SingleInstance.h"

namespace zr::platform {

std::unique_ptr<SingleInstance> SingleInstance::acquire(const std::string& name, Millis wait) {
    const std::wstring wide(name.begin(), name.end());
    HANDLE h = CreateMutexW(nullptr, FALSE, wide.c_str());
    if (!h) return nullptr;
    const DWORD r = WaitForSingleObject(h, static_cast<DWORD>(wait.count()));
    if (r != WAIT_OBJECT_0 && r != WAIT_ABANDONED) {
        CloseHandle(h);
        return nullptr;
    }
    std::unique_ptr<SingleInstance> lock(new SingleInstance);
    lock->handle_ = h;
    return lock;
}

SingleInstance::~SingleInstance() {
    if (handle_) {
        ReleaseMutex(static_cast<HANDLE>(handle_));
        CloseHandle(static_cast<HANDLE>(handle_));
    }
}

}  // namespace zr::platform
