#include <windows.h>

#include <string>

#include "core/platform/SingleInstance.h"

namespace zr::platform {

std::unique_ptr<SingleInstance> SingleInstance::acquire(const std::string& name, Millis wait,
                                                        std::string* error) {
    if (error) error->clear();
    const std::wstring wide(name.begin(), name.end());
    HANDLE h = CreateMutexW(nullptr, FALSE, wide.c_str());
    if (!h) {
        if (error)
            *error = "cannot create the lock " + name + ": error " + std::to_string(GetLastError());
        return nullptr;
    }
    const DWORD r = WaitForSingleObject(h, static_cast<DWORD>(wait.count()));
    if (r == WAIT_FAILED && error)
        *error = "cannot wait for the lock " + name + ": error " + std::to_string(GetLastError());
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
