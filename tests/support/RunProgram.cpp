/*
 * Runs a program to its end and returns its output, errors and exit code; also looks programs up
 * in PATH. The environment and arguments are built first, then the child is forked, its input
 * written and closed, and both outputs are read until they close. Only then is the child reaped.
 */
#include "support/RunProgram.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

namespace zr::test {

ProgramResult runProgram(const std::string& path, const std::vector<std::string>& args) {
    return runProgram(path, args, {});
}

ProgramResult runProgram(const std::string& path, const std::vector<std::string>& args,
                         const ProgramInput& input) {
    ProgramResult result;
    // Everything the child needs is made before the fork: between fork and exec a child of
    // a threaded process may only make async-signal-safe calls.
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        // The "=" is part of the comparison, so setting PATH replaces "PATH=/bin" but leaves
        // "PATHEXT=x" alone.
        for (const auto& [name, value] : input.environment)
            replaced = replaced || entry.rfind(name + "=", 0) == 0;
        if (!replaced) environment.push_back(entry);
    }
    for (const auto& [name, value] : input.environment) environment.push_back(name + "=" + value);
    // These pointers lead into the strings of `environment`, which must not change from here until
    // the exec.
    std::vector<char*> envp;
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    int out[2];
    int err[2];
    int in[2];
    if (pipe(out) != 0 || pipe(err) != 0 || pipe(in) != 0) return result;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        // If the child kept this writing end, it would never see the end of its own standard
        // input.
        close(in[1]);
        close(out[0]);
        close(err[0]);
        // The folder changes before the exec, so a relative program path is resolved from the new
        // folder.
        if (!input.workingDirectory.empty() && chdir(input.workingDirectory.c_str()) != 0)
            _exit(127);
        execve(path.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    // The parent drops the child's ends; an open writing end here would keep the output pipes from
    // ever reporting their end.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    // Standard input is small: it fits the pipe, so writing it all before reading the
    // output cannot block.
    if (!input.standardInput.empty()) {
        [[maybe_unused]] const ssize_t written =
            write(in[1], input.standardInput.data(), input.standardInput.size());
    }
    close(in[1]);
    // Both outputs are watched together: reading one to its end first could hang once the child
    // had filled the other pipe.
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    int open = 2;
    char buf[4096];
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            const ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0) {
                (i == 0 ? result.out : result.err).append(buf, static_cast<std::size_t>(n));
            } else {
                close(fds[i].fd);
                // poll() ignores -1, so a finished stream no longer wakes the loop.
                fds[i].fd = -1;
                --open;
            }
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A program ended by a signal has no exit code and gives -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::optional<std::string> findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "/usr/local/bin:/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        // An empty PATH entry means the current folder: with ":/bin", "ls" is tried as "./ls",
        // then as "/bin/ls".
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

}  // namespace zr::test
