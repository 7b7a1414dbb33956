// zrsim update-server: the reference update server as a program of its own.
#include <csignal>
#include <cstdlib>
#include <iostream>

#include "core/firmware/UpdateMessages.h"
#include "sim/UpdateServer.h"

namespace zr::sim {

namespace {

// The handler only sets this flag, of the type that the language lets a signal handler write.
volatile std::sig_atomic_t gStop = 0;
void onStop(int) {
    gStop = 1;
}

const char* const kUsage =
    "usage: zrsim update-server --store DIR [--port N]\n"
    "Serves the .eraw images of DIR to the update client on 127.0.0.1 (loopback only),\n"
    "port N (default 24873; 0 picks a free one). Prints the port, serves until killed.\n";

}  // namespace

int runUpdateServer(const std::vector<std::string>& args) {
    std::string store;
    long port = firmware::kUpdatePort;
    // Help is seen only where an option is expected; other options take the next argument as their
    // value.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (i + 1 >= args.size()) {
            std::cerr << "zrsim: " << a << " needs a value\n" << kUsage;
            return 2;
        }
        const std::string& v = args[++i];
        if (a == "--store") {
            store = v;
        } else if (a == "--port") {
            char* end = nullptr;
            port = std::strtol(v.c_str(), &end, 10);
            // `*end` rejects trailing text such as 80x. An overflowing number comes back from
            // strtol as the largest or smallest long and fails the range test.
            if (v.empty() || *end || port < 0 || port > 65535) {
                std::cerr << "zrsim: --port takes 0..65535, not " << v << "\n";
                return 2;
            }
        } else {
            std::cerr << "zrsim: unknown option " << a << "\n" << kUsage;
            return 2;
        }
    }
    if (store.empty()) {
        std::cerr << "zrsim: --store DIR is needed\n" << kUsage;
        return 2;
    }
    sigset_t blocked;
    sigset_t waiting;
    sigemptyset(&blocked);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&blocked, s);
    // Blocked before the server starts its threads, which inherit the mask. The signals stay
    // pending until sigsuspend restores the earlier mask in this thread, so one that arrives
    // between the test of gStop and the wait is not lost.
    sigprocmask(SIG_BLOCK, &blocked, &waiting);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) std::signal(s, onStop);
    try {
        UpdateServer server(store, static_cast<int>(port));
        // endl flushes, so a program reading the port through a pipe gets it at once.
        std::cout << server.port() << std::endl;
        while (!gStop) sigsuspend(&waiting);
    } catch (const std::exception& e) {
        std::cerr << "zrsim: " << e.what() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace zr::sim
