#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>

namespace zr::platform {

// A TCP connection to a server outside the program (POSIX sockets now, Windows sockets
// on Windows). Every wait has a time-out: connecting, and each read. Another thread may
// cancel() it at any moment: a connect or read in progress returns at once and nothing
// more goes through it.
class TcpClient {
  public:
    TcpClient();
    ~TcpClient();
    TcpClient(const TcpClient&) = delete;
    TcpClient& operator=(const TcpClient&) = delete;

    // Resolves `host` (empty: skipped), falling back to `fallbackAddress` (a numeric
    // address) when the name does not resolve or cannot be reached, and connects within
    // `timeout` per address. False on any failure.
    bool connect(const std::string& host, const std::string& fallbackAddress, int port,
                 std::chrono::milliseconds timeout);
    bool isOpen() const;
    // Sends every byte; false on an error, a time-out or a cancel.
    bool send(std::span<const std::uint8_t> bytes, std::chrono::milliseconds timeout);
    // Fills `buffer`, waiting at most `timeoutPerRead` for each piece that arrives.
    // Returns how many bytes came: fewer on a time-out, a closed connection, an error
    // or a cancel.
    std::size_t receive(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeoutPerRead);
    // Takes what has arrived, waiting at most `timeout` for the first byte (0: no wait).
    // Returns how many bytes came: 0 on a time-out, a closed connection, an error or a
    // cancel.
    std::size_t receiveSome(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout);
    // The connection ended under the program: the server closed it, or it failed (reset,
    // or the keep-alive probes went unanswered). Cleared by the next connect.
    bool broken() const { return broken_; }
    // For a byte line behind a server: small frames go out at once (no coalescing), what
    // arrives is acknowledged at once (a server that coalesces its own small frames then
    // never waits on the program's acknowledgement), and a peer that vanished without a
    // word is noticed within seconds, also while idle.
    void tuneForLine();
    void close();
    void cancel();
    bool cancelled() const { return cancelled_; }

  private:
    // The system's sockets are ready for use (Windows starts its library once).
    static bool socketsReady();
    bool connectTo(const std::string& host, int port, std::chrono::milliseconds timeout,
                   bool numericOnly);
    // Waits until the socket is ready for `events` or the time passes; false on time-out,
    // cancel or error.
    bool waitFor(short events, std::chrono::milliseconds timeout);

    mutable std::mutex mutex_;
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> broken_{false};
    bool ackAtOnce_ = false;  // the system forgets it after a while: renewed at each receive
#ifdef _WIN32
    std::uintptr_t socket_;
#else
    int socket_ = -1;
    int wake_[2] = {-1, -1};
#endif
};

}  // namespace zr::platform
