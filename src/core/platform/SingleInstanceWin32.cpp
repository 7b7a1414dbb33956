#include <windows.h>

#include <string>

#include "core/platform/SingleInstance.h"
#include "core/platform/WideText.h"

namespace zr::platform {

// A named mutex in the session's name space: one program of a kind per logged-on user.
// It is made without being owned and then waited for, so a mutex that a crashed holder
// left behind (abandoned) is taken over at once.
std::unique_ptr<SingleInstance> SingleInstance::acquire(const std::string& name, Millis wait,
                                                        std::string* error) {
    if (error) error->clear();
    HANDLE h = CreateMutexW(nullptr, FALSE, widen(name).c_str());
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
