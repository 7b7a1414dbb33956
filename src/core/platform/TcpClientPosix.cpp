/*
 * Runs a TCP connection on a non-blocking socket and waits for it in one poll that also watches a
 * private pipe. Sending and receiving try the system call first and wait only when it would block.
 * Cancelling sets a flag and writes a byte into the pipe, which ends a poll that another thread is
 * in. A lost connection sets broken_, while a time-out leaves it alone, so a caller can tell the
 * two apart. The line tuning belongs to one socket and must be asked for again after each connect.
 */
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "core/platform/TcpClient.h"

namespace zr::platform {

namespace {
// A silent peer is given up after 5 s of idleness and three unanswered probes 2 s apart;
// data it does not acknowledge within 10 s ends the connection as well.
constexpr int kKeepIdleSeconds = 5;
constexpr int kKeepIntervalSeconds = 2;
constexpr int kKeepProbes = 3;
// In milliseconds, as TCP_USER_TIMEOUT takes it; the keep-alive options above take seconds.
constexpr unsigned kUnacknowledgedMs = 10000;
}  // namespace

bool TcpClient::socketsReady() {
    return true;
}

TcpClient::TcpClient() {
    // Both ends are non-blocking, so cancel() cannot hang on a full pipe. If no pipe can be made,
    // wake_ stays at -1 and waitFor() polls the socket alone.
    if (::pipe(wake_) == 0) {
        for (int fd : wake_) {
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        }
    }
}

TcpClient::~TcpClient() {
    close();
    for (int fd : wake_)
        if (fd >= 0) ::close(fd);
}

bool TcpClient::isOpen() const {
    std::lock_guard lock(mutex_);
    return socket_ >= 0;
}

void TcpClient::close() {
    std::lock_guard lock(mutex_);
    if (socket_ >= 0) ::close(socket_);
    socket_ = -1;
}

void TcpClient::cancel() {
    // Set before the byte is written, so a waiter woken by the pipe already sees it. Nothing
    // clears the flag or empties the pipe: a cancelled object stays cancelled, and later connects
    // fail too.
    cancelled_ = true;
    const char byte = 1;
    if (wake_[1] >= 0 && ::write(wake_[1], &byte, 1) < 0) {
        // The pipe is full: a wake-up is already waiting.
    }
}

bool TcpClient::waitFor(short events, std::chrono::milliseconds timeout) {
    // The fixed deadline keeps a poll interrupted by a signal from starting the whole time again.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (cancelled_) return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Less than a whole millisecond counts as nothing left, so a time-out of 0 returns false
        // without a poll.
        if (left.count() <= 0) return false;
        pollfd fds[2] = {{socket_, events, 0}, {wake_[0], POLLIN, 0}};
        const int r = ::poll(fds, wake_[0] >= 0 ? 2 : 1, static_cast<int>(left.count()));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        if (cancelled_) return false;
        // An error or a hang-up counts as ready too; the caller's next system call then finds out
        // what happened.
        if (fds[0].revents) return true;
    }
}

bool TcpClient::connectTo(const std::string& host, int port, std::chrono::milliseconds timeout,
                          bool numericOnly) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = numericOnly ? AI_NUMERICHOST : 0;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found) return false;
    bool connected = false;
    for (addrinfo* a = found; a && !connected && !cancelled_; a = a->ai_next) {
        const int fd =
            ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0) continue;
        {
            std::lock_guard lock(mutex_);
            // Stored before the connect starts, because waitFor() polls socket_ and not the local
            // descriptor.
            socket_ = fd;
        }
        int r = ::connect(fd, a->ai_addr, a->ai_addrlen);
        // A non-blocking connect usually answers EINPROGRESS. Becoming writable means only that
        // the attempt has ended; SO_ERROR says whether it succeeded. After a time-out r is still
        // -1, so the socket is closed and the next address gets the full time.
        if (r != 0 && errno == EINPROGRESS && waitFor(POLLOUT, timeout)) {
            int error = 0;
            socklen_t size = sizeof error;
            r = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0 ? 0 : -1;
        }
        connected = r == 0 && !cancelled_;
        if (!connected) close();
    }
    ::freeaddrinfo(found);
    if (connected) broken_ = false;
    // A new socket has none of the tuning, so receiveSome() must not renew the quick
    // acknowledgement until tuneForLine() runs again.
    ackAtOnce_ = false;
    return connected;
}

void TcpClient::tuneForLine() {
    std::lock_guard lock(mutex_);
    if (socket_ < 0) return;
    const int on = 1;
    ::setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ::setsockopt(socket_, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    ::setsockopt(socket_, IPPROTO_TCP, TCP_KEEPIDLE, &kKeepIdleSeconds, sizeof kKeepIdleSeconds);
    ::setsockopt(socket_, IPPROTO_TCP, TCP_KEEPINTVL, &kKeepIntervalSeconds,
                 sizeof kKeepIntervalSeconds);
    ::setsockopt(socket_, IPPROTO_TCP, TCP_KEEPCNT, &kKeepProbes, sizeof kKeepProbes);
    ::setsockopt(socket_, IPPROTO_TCP, TCP_USER_TIMEOUT, &kUnacknowledgedMs,
                 sizeof kUnacknowledgedMs);
    ackAtOnce_ = true;
    ::setsockopt(socket_, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
}

bool TcpClient::send(std::span<const std::uint8_t> bytes, std::chrono::milliseconds timeout) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        if (cancelled_ || socket_ < 0) return false;
        // Without MSG_NOSIGNAL, sending to a peer that has closed would raise SIGPIPE, which by
        // default ends the process.
        const ssize_t n = ::send(socket_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFor(POLLOUT, timeout)) return false;
        } else {
            broken_ = true;
            return false;
        }
    }
    return true;
}

std::size_t TcpClient::receive(std::span<std::uint8_t> buffer,
                               std::chrono::milliseconds timeoutPerRead) {
    std::size_t got = 0;
    while (got < buffer.size()) {
        if (cancelled_ || socket_ < 0) break;
        const ssize_t n = ::recv(socket_, buffer.data() + got, buffer.size() - got, 0);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
        } else if (n == 0) {
            broken_ = true;  // the server closed the connection
            break;
        } else if (errno == EINTR) {
            continue;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // The time starts anew for each piece, so a slowly filled buffer may take far longer
            // than one time-out in all.
            if (!waitFor(POLLIN, timeoutPerRead)) break;
        } else {
            broken_ = true;
            break;
        }
    }
    return got;
}

std::size_t TcpClient::receiveSome(std::span<std::uint8_t> buffer,
                                   std::chrono::milliseconds timeout) {
    if (buffer.empty()) return 0;
    bool waited = false;
    for (;;) {
        if (cancelled_ || socket_ < 0) return 0;
        const ssize_t n = ::recv(socket_, buffer.data(), buffer.size(), 0);
        if (n > 0) {
            // TCP_QUICKACK is not permanent: the system may fall back to delayed acknowledgements,
            // so it is set again after each successful read here.
            if (ackAtOnce_) {
                const int on = 1;
                ::setsockopt(socket_, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
            }
            return static_cast<std::size_t>(n);
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
            broken_ = true;
            return 0;
        }
        // At most one wait: if the socket woke but still has nothing to read, the second pass
        // returns 0 instead of waiting again.
        if (waited || !waitFor(POLLIN, timeout)) return 0;
        waited = true;
    }
}

}  // namespace zr::platform
