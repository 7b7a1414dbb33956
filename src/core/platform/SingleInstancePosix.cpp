#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "core/platform/Paths.h"
#include "core/platform/SingleInstance.h"

namespace zr::platform {

namespace {
// flock has no timed wait; a try every few milliseconds keeps the wait short and idle.
constexpr Millis kRetry{10};
}  // namespace

std::unique_ptr<SingleInstance> SingleInstance::acquire(const std::string& name, Millis wait,
                                                        std::string* error) {
    if (error) error->clear();
    const auto path = lockFolder() / (name + "-" + std::to_string(::getuid()) + ".lock");
    auto failed = [&](const char* what) {
        if (error) *error = what + path.string() + ": " + std::strerror(errno);
        return nullptr;
    };
    // Close-on-exec: a program started from this one (the restart after a language
    // change) must not inherit the lock and keep it past our end.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return failed("cannot create the lock file ");
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            std::unique_ptr<SingleInstance> lock(new SingleInstance);
            lock->fd_ = fd;
            return lock;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            failed("cannot lock ");
            ::close(fd);
            return nullptr;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            ::close(fd);
            return nullptr;
        }
        std::this_thread::sleep_for(kRetry);
    }
}

SingleInstance::~SingleInstance() {
    if (fd_ >= 0) ::close(fd_);  // closing the descriptor releases the lock
}

}  // namespace zr::platform
