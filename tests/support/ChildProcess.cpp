/*
 * Starts a program with its output on a pipe and lets a test wait for what it does. A reader
 * thread runs collect(), which appends output under mutex_ and signals changed_, the condition the
 * wait methods sleep on. End of output sets ended_, which releases those waits. stop() ends and
 * reaps the child, then joins the reader; the destructor relies on it.
 */
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace zr::test {

namespace {
// How often the wait for a path looks again when nothing is printed meanwhile.
constexpr auto kPathRecheck = std::chrono::milliseconds(10);
}  // namespace

ChildProcess::ChildProcess(const std::string& path, const std::vector<std::string>& args) {
    int pipeFds[2];
    // Close-on-exec keeps the pipe's own descriptors out of the started program. The copies dup2()
    // makes on 1 and 2 lack the flag and survive the exec.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        ended_ = true;
        return;
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        dup2(pipeFds[1], 1);
        dup2(pipeFds[1], 2);
        // The test binary may block signals on its threads; the program must not inherit that.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        execv(path.c_str(), argv.data());
        _exit(127);
    }
    // While the parent held this end open, the reader would never see end of file and ended_ would
    // stay false.
    close(pipeFds[1]);
    if (pid_ < 0) {
        close(pipeFds[0]);
        ended_ = true;
        return;
    }
    reader_ = std::thread([this, fd = pipeFds[0]] { collect(fd); });
}

ChildProcess::~ChildProcess() {
    stop();
}

void ChildProcess::collect(int fd) {
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        // Locked only after read() returns, so a quiet program does not block output() or the
        // waits.
        std::lock_guard lock(mutex_);
        if (n <= 0) {
            ended_ = true;
            changed_.notify_all();
            break;
        }
        output_.append(buffer, static_cast<std::size_t>(n));
        changed_.notify_all();
    }
    close(fd);
}

bool ChildProcess::waitForPath(const std::string& path, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock lock(mutex_);
    for (;;) {
        struct stat st {};
        // Looked at before ended_, so a path made just before the program ended still counts.
        if (stat(path.c_str(), &st) == 0) return true;
        if (ended_ || std::chrono::steady_clock::now() >= deadline) return false;
        // Output or the program's end wakes the wait early; otherwise look again shortly.
        changed_.wait_for(lock, kPathRecheck);
    }
}

bool ChildProcess::waitForOutput(const std::string& text, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, timeout,
                      [&] { return output_.find(text) != std::string::npos || ended_; });
    // The wait also returns on time-out or program end, so the text itself decides the result.
    return output_.find(text) != std::string::npos;
}

bool ChildProcess::waitForEnd(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return ended_; });
}

void ChildProcess::signal(int number) {
    if (pid_ > 0) kill(pid_, number);
}

int ChildProcess::stop() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        // Once reaped, the number may be given to another process. With -1 a second stop() signals
        // nobody and returns the stored code.
        pid_ = -1;
    }
    if (reader_.joinable()) reader_.join();
    return exitCode_;
}

std::string ChildProcess::output() const {
    std::lock_guard lock(mutex_);
    return output_;
}

}  // namespace zr::test
