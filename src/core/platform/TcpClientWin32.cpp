/*
 * Runs the same TCP connection on Windows sockets, non-blocking and with WSAPoll for the waits.
 * Sending and receiving try the call first and poll only on WSAEWOULDBLOCK. There is no wake-up
 * pipe here: cancelling sets a flag and shuts the socket down, which ends a poll in progress, and
 * the handle itself is released later by close(). The mutex guards the stored handle where it is
 * set, closed or shut down. A failed or closed connection sets broken_; a time-out does not.
 */
#include <winsock2.h>
#include <ws2tcpip.h>
// After the sockets headers, which it needs.
#include <mstcpip.h>

#include "core/platform/TcpClient.h"

namespace zr::platform {

namespace {

// Windows socket handles are unsigned, so "no socket" is this one value and a test for a negative
// number would not work.
constexpr std::uintptr_t kNoSocket = static_cast<std::uintptr_t>(INVALID_SOCKET);
// A silent peer is given up after 5 s of idleness and unanswered probes 2 s apart.
constexpr ULONG kKeepIdleMs = 5000;
constexpr ULONG kKeepIntervalMs = 2000;
// SIO_TCP_SET_ACK_FREQUENCY, which older headers lack.
constexpr DWORD kSetAckFrequency = _WSAIOW(IOC_VENDOR, 23);

}  // namespace

// The sockets library, version 2.0 or later, for the life of the program.
bool TcpClient::socketsReady() {
    // The static is initialised once, even when several threads get here together. The result is
    // kept, so a failed start is not tried again.
    static const bool ready = [] {
        WSADATA data{};
        return WSAStartup(MAKEWORD(2, 0), &data) == 0;
    }();
    return ready;
}

TcpClient::TcpClient() : socket_(kNoSocket) {}

TcpClient::~TcpClient() {
    close();
}

bool TcpClient::isOpen() const {
    std::lock_guard lock(mutex_);
    return socket_ != kNoSocket;
}

void TcpClient::close() {
    std::lock_guard lock(mutex_);
    if (socket_ != kNoSocket) closesocket(static_cast<SOCKET>(socket_));
    socket_ = kNoSocket;
}

void TcpClient::cancel() {
    // Set before the lock is taken: if connectTo() has not stored its socket yet, there is nothing
    // to shut down, and the flag alone stops the attempt at its next check.
    cancelled_ = true;
    // Shutting the socket down wakes a WSAPoll in progress.
    std::lock_guard lock(mutex_);
    // Shut down, not closed: the handle stays valid for a thread that is still using it, and its
    // number cannot go to another socket meanwhile.
    if (socket_ != kNoSocket) shutdown(static_cast<SOCKET>(socket_), SD_BOTH);
}

bool TcpClient::waitFor(short events, std::chrono::milliseconds timeout) {
    if (cancelled_) return false;
    WSAPOLLFD fd{static_cast<SOCKET>(socket_), events, 0};
    const int r = WSAPoll(&fd, 1, static_cast<INT>(timeout.count()));
    // A time-out gives 0 and a failure a negative number. The flag is read again because the
    // shutdown in cancel() also makes the poll report an event.
    return r > 0 && !cancelled_;
}

bool TcpClient::connectTo(const std::string& host, int port, std::chrono::milliseconds timeout,
                          bool numericOnly) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = numericOnly ? AI_NUMERICHOST : 0;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found) return false;
    bool connected = false;
    for (addrinfo* a = found; a && !connected && !cancelled_; a = a->ai_next) {
        SOCKET s = socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (s == INVALID_SOCKET) continue;
        u_long nonBlocking = 1;
        // Non-blocking mode makes connect, send and recv return WSAEWOULDBLOCK instead of waiting,
        // which leaves the waits to waitFor() and its time-out.
        ioctlsocket(s, FIONBIO, &nonBlocking);
        {
            std::lock_guard lock(mutex_);
            // Stored before the connect starts, since both waitFor() and cancel() work on socket_.
            socket_ = static_cast<std::uintptr_t>(s);
        }
        int r = ::connect(s, a->ai_addr, static_cast<int>(a->ai_addrlen));
        // The attempt goes on in the background. Being writable is not yet success, so SO_ERROR is
        // asked as well. If the wait fails, r keeps the error of connect and the socket is closed
        // before the next address is tried.
        if (r != 0 && WSAGetLastError() == WSAEWOULDBLOCK && waitFor(POLLWRNORM, timeout)) {
            int error = 0;
            int size = sizeof error;
            r = getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size) == 0 &&
                        error == 0
                    ? 0
                    : -1;
        }
        // A cancel that arrives just as the connect succeeds still makes it fail, and the socket
        // is closed.
        connected = r == 0 && !cancelled_;
        if (!connected) close();
    }
    freeaddrinfo(found);
    if (connected) broken_ = false;
    return connected;
}

void TcpClient::tuneForLine() {
    std::lock_guard lock(mutex_);
    if (socket_ == kNoSocket) return;
    const SOCKET s = static_cast<SOCKET>(socket_);
    const BOOL on = TRUE;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
    // The fields are on/off, idle time and probe interval, both times in milliseconds. The number
    // of probes is not part of this structure.
    tcp_keepalive keep{1, kKeepIdleMs, kKeepIntervalMs};
    DWORD returned = 0;
    WSAIoctl(s, SIO_KEEPALIVE_VALS, &keep, sizeof keep, nullptr, 0, &returned, nullptr, nullptr);
    // Every segment acknowledged at once (where the system offers it; else as before).
    DWORD everySegment = 1;
    WSAIoctl(s, kSetAckFrequency, &everySegment, sizeof everySegment, nullptr, 0, &returned,
             nullptr, nullptr);
}

bool TcpClient::send(std::span<const std::uint8_t> bytes, std::chrono::milliseconds timeout) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        if (cancelled_ || socket_ == kNoSocket) return false;
        const int n =
            ::send(static_cast<SOCKET>(socket_), reinterpret_cast<const char*>(bytes.data() + done),
                   static_cast<int>(bytes.size() - done), 0);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) {
            // Each wait gets the whole time-out, so it limits a stall and not the length of the
            // whole transfer.
            if (!waitFor(POLLWRNORM, timeout)) return false;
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
        if (cancelled_ || socket_ == kNoSocket) break;
        const int n =
            recv(static_cast<SOCKET>(socket_), reinterpret_cast<char*>(buffer.data() + got),
                 static_cast<int>(buffer.size() - got), 0);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
        } else if (n == 0) {
            broken_ = true;
            break;
        } else if (WSAGetLastError() == WSAEWOULDBLOCK) {
            // A time-out keeps the bytes read so far: if 6 of 10 have come, the result is 6 and
            // broken_ is unchanged.
            if (!waitFor(POLLRDNORM, timeoutPerRead)) break;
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
        if (cancelled_ || socket_ == kNoSocket) return 0;
        const int n = recv(static_cast<SOCKET>(socket_), reinterpret_cast<char*>(buffer.data()),
                           static_cast<int>(buffer.size()), 0);
        if (n > 0) return static_cast<std::size_t>(n);
        if (n == 0 || WSAGetLastError() != WSAEWOULDBLOCK) {
            broken_ = true;
            return 0;
        }
        // The test for 0 or less comes first because WSAPoll takes a negative time as "wait
        // without end". After one successful wait there is no second one.
        if (waited || timeout.count() <= 0 || !waitFor(POLLRDNORM, timeout)) return 0;
        waited = true;
    }
}

}  // namespace zr::platform
