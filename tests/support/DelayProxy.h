#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zr::test {

// A slow link between the program and a server: a TCP proxy on a free loopback port that
// holds every byte for a set time in each direction before passing it on to a server on
// the loopback address. Each connection to the proxy gets one to the server.
class DelayProxy {
  public:
    DelayProxy(int serverPort, std::chrono::milliseconds delay);
    ~DelayProxy();
    DelayProxy(const DelayProxy&) = delete;
    DelayProxy& operator=(const DelayProxy&) = delete;

    int port() const { return port_; }
    // "rfc2217://127.0.0.1:N" for scheme "rfc2217".
    std::string address(const std::string& scheme) const;

  private:
    void accept();
    // Moves what `from` sends to `to`, each piece `delay_` after it came, until either
    // side closes or the proxy ends.
    void carry(int from, int to);

    int serverPort_;
    std::chrono::milliseconds delay_;
    int listener_ = -1;
    int port_ = 0;
    int wake_[2] = {-1, -1};
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::vector<int> sockets_;
    std::vector<std::thread> threads_;
    std::thread acceptor_;
};

}  // namespace zr::test
