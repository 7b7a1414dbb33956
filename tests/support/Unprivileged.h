#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace zr::test {

// The superuser writes through every access mode, so a test of what an ordinary user may
// not do runs `body` in a child process that has given up root (as "nobody"); for an
// ordinary user it runs here. Returns what `body` returned, or -1 when the child died.
inline int runUnprivileged(const std::function<int()>& body) {
    if (::geteuid() != 0) return body();
    const pid_t child = ::fork();
    if (child == 0) {
        constexpr uid_t kNobody = 65534;
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(126);
        ::_exit(body());
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace zr::test
