#pragma once

#include <memory>
#include <string>

#include "core/platform/Clock.h"

namespace zr::platform {

// Makes sure that one program of a kind runs at a time. A named lock: a locked file on
// POSIX (`flock`, released by the system when the process ends, however it ends), a
// named mutex on Windows. Holding the object holds the lock.
class SingleInstance {
  public:
    // Waits up to `wait` for the lock; nullptr when another process keeps it that long,
    // or when the lock cannot be made at all (its folder is read-only, or a file): then
    // `error`, when given, says why, and stays empty otherwise.
    static std::unique_ptr<SingleInstance> acquire(const std::string& name, Millis wait,
                                                   std::string* error = nullptr);
    ~SingleInstance();

    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

  private:
    SingleInstance() = default;
#ifdef _WIN32
    void* handle_ = nullptr;
#else
    int fd_ = -1;
#endif
};

// The wait of an ordinary start: a second start ends this soon when the first one runs.
inline constexpr Millis kSingleInstanceWait{500};

}  // namespace zr::platform
