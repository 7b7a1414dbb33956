/*
 * Relays TCP connections on the loopback address and delays the bytes on the way. The acceptor
 * thread opens a server connection for each client and starts two carry() threads, one per
 * direction. Each carry() queues what it receives with a due time and sends it on when that time
 * comes. The destructor wakes all threads through the wake_ pipe, joins them and only then closes
 * the sockets.
 */
#include "support/DelayProxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <deque>

namespace zr::test {

namespace {

using Clock = std::chrono::steady_clock;

// The delay is the same for every piece, so a queue in order of arrival is also in order of due
// time, and checking the front is enough.
struct Piece {
    Clock::time_point due;
    std::vector<char> bytes;
};

// send() may take only part of the bytes, so `done` marks where to go on. MSG_NOSIGNAL turns a
// closed peer into an error return; otherwise SIGPIPE could end the whole test program.
bool sendAll(int fd, const std::vector<char>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return false;
        }
    }
    return true;
}

int connectTo(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        if (fd >= 0) ::close(fd);
        return -1;
    }
    // Without TCP_NODELAY the kernel may hold small writes back, adding to the delay that was
    // asked for.
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

}  // namespace

DelayProxy::DelayProxy(int serverPort, std::chrono::milliseconds delay)
    : serverPort_(serverPort), delay_(delay) {
    if (::pipe2(wake_, O_CLOEXEC) != 0) return;
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays 0, so the system picks a free one, which getsockname() then reads back. If a
    // step fails, port_ remains 0 and no acceptor is started.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::listen(listener_, 8) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &size) != 0)
        return;
    port_ = ntohs(a.sin_port);
    acceptor_ = std::thread([this] { accept(); });
}

DelayProxy::~DelayProxy() {
    stopping_ = true;
    // Nobody reads this byte, so the pipe stays readable and the one write wakes every thread in
    // poll().
    const char stop = 1;
    if (wake_[1] >= 0 && ::write(wake_[1], &stop, 1) < 0) {
        // The threads still see the flag at their next wake-up.
    }
    // The acceptor goes first because it alone adds to threads_ and sockets_. After this join both
    // can be walked without the mutex.
    if (acceptor_.joinable()) acceptor_.join();
    for (auto& t : threads_) t.join();
    // Both carriers of a connection use both of its sockets, so a descriptor may be closed only
    // when all carriers have ended.
    for (int fd : sockets_) ::close(fd);
    for (int fd : {listener_, wake_[0], wake_[1]})
        if (fd >= 0) ::close(fd);
}

std::string DelayProxy::address(const std::string& scheme) const {
    return scheme + "://127.0.0.1:" + std::to_string(port_);
}

void DelayProxy::accept() {
    while (!stopping_) {
        pollfd fds[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) return;
        if (stopping_ || (fds[1].revents & POLLIN)) return;
        if (!(fds[0].revents & POLLIN)) continue;
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        const int on = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        const int server = connectTo(serverPort_);
        if (server < 0) {
            ::close(client);
            continue;
        }
        std::lock_guard lock(mutex_);
        sockets_.push_back(client);
        sockets_.push_back(server);
        threads_.emplace_back([this, client, server] { carry(client, server); });
        threads_.emplace_back([this, client, server] { carry(server, client); });
    }
}

void DelayProxy::carry(int from, int to) {
    std::deque<Piece> held;
    bool open = true;
    while (!stopping_ && (open || !held.empty())) {
        // With nothing held, poll() waits without limit for data or the wake-up byte.
        int wait = -1;
        if (!held.empty()) {
            // Rounded up: 0.4 ms left becomes 1 ms, where 0 would make the loop spin until the
            // piece is due. An overdue piece gives 0, since a negative time would mean waiting for
            // ever.
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(held.front().due - Clock::now());
            wait = static_cast<int>(std::max<long long>(0, left.count()));
        }
        // poll() skips a descriptor of -1. After `from` has closed, the loop thus sleeps until the
        // held pieces are due instead of waking at once for the closed socket.
        pollfd fds[2] = {{open ? from : -1, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        const int r = ::poll(fds, 2, wait);
        if (r < 0 && errno != EINTR) break;
        if (fds[1].revents & POLLIN) break;
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            char chunk[4096];
            const ssize_t n = ::recv(from, chunk, sizeof chunk, 0);
            if (n > 0)
                held.push_back({Clock::now() + delay_, std::vector<char>(chunk, chunk + n)});
            else if (n == 0 || (errno != EINTR && errno != EAGAIN))
                open = false;
        }
        while (!held.empty() && held.front().due <= Clock::now()) {
            if (!sendAll(to, held.front().bytes)) {
                held.clear();
                open = false;
                break;
            }
            held.pop_front();
        }
    }
    // The end reaches the other side as late as the bytes before it.
    ::shutdown(to, SHUT_WR);
    ::shutdown(from, SHUT_RD);
}

}  // namespace zr::test
