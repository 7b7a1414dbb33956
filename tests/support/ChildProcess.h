#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zr::test {

// A program that keeps running beside the test (the simulator, a pty pair): started
// without a shell, its standard output and error collected together, ended with SIGTERM
// when the test is done with it.
class ChildProcess {
  public:
    ChildProcess(const std::string& path, const std::vector<std::string>& args);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Waits until `path` exists (a link the program makes once it is ready); false when the
    // time is up or the program ended first.
    bool waitForPath(const std::string& path, std::chrono::milliseconds timeout);
    // Waits until the program has printed `text`; false when the time is up or it ended first.
    bool waitForOutput(const std::string& text, std::chrono::milliseconds timeout);
    // Waits until the program has ended by itself (its output closed); false when the
    // time is up first.
    bool waitForEnd(std::chrono::milliseconds timeout);
    void signal(int number);
    // SIGTERM, then the exit code; -1 if it ended by a signal or never started.
    int stop();

    std::string output() const;

  private:
    void collect(int fd);

    pid_t pid_ = -1;
    int exitCode_ = -1;
    std::thread reader_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::string output_;
    bool ended_ = false;  // the output pipe is closed: the program is gone
};

}  // namespace zr::test
