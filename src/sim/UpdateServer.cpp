/*
 * Serves stored firmware images over TCP, with one accepting thread and one thread per connection.
 * A connection reads a request, may be held, and is answered from a fresh look at the store. A
 * request that cannot be read or answered ends its connection. One mutex guards the faults, the
 * hold state and the list of open clients. A byte left unread in the wake pipe tells the polling
 * threads to stop.
 */
#include "sim/UpdateServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>

#include "core/firmware/ImageFile.h"
#include "core/firmware/UpdateMessages.h"
#include "core/firmware/UpdateStore.h"
#include "core/link/Crc32.h"
#include "core/platform/AtomicFile.h"

namespace zr::sim {

namespace {

struct StoredFile {
    std::string name;
    link::Bytes image;
    std::uint32_t time = 0;
};

// Gives only the payload behind the file's own header; a name the store cannot resolve, an
// unreadable file or an unrecognised layout gives nullopt.
std::optional<StoredFile> loadImage(const firmware::UpdateStore& store, const std::string& name) {
    const auto path = store.fileOf(name);
    std::string bytes;
    if (!path || !platform::readWholeFile(*path, bytes)) return std::nullopt;
    const std::span<const std::uint8_t> file(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                             bytes.size());
    const auto layout = firmware::readImageLayout(file);
    if (!layout) return std::nullopt;
    struct stat st {};
    ::stat(path->c_str(), &st);
    const auto image = file.subspan(layout->payloadOffset);
    return StoredFile{name, link::Bytes(image.begin(), image.end()),
                      static_cast<std::uint32_t>(st.st_mtime)};
}

// Waits until `fd` is readable or the server stops; false when it stops.
bool waitReadable(int fd, int wake) {
    for (;;) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
        const int r = ::poll(fds, 2, -1);
        if (r < 0 && errno == EINTR) continue;
        // The wake pipe is tested before the data, so a client that keeps sending cannot hold up
        // the stop.
        if (r < 0 || fds[1].revents) return false;
        // Hang-up and error events count as readable too; the recv that follows reports them.
        if (fds[0].revents) return true;
    }
}

// TCP may deliver a message in pieces, so this reads on until `size` bytes are in; false on a
// close, an error or a stop.
bool readAll(int fd, int wake, std::uint8_t* out, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        if (!waitReadable(fd, wake)) return false;
        const ssize_t n = ::recv(fd, out + got, size - got, 0);
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

bool sendAll(int fd, const std::uint8_t* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        // MSG_NOSIGNAL turns a send on a closed connection into an error instead of a SIGPIPE,
        // which would end the process by default. One call may take only part of the data.
        const ssize_t n = ::send(fd, data + done, size - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

UpdateServer::UpdateServer(std::filesystem::path store, int port) : store_(std::move(store)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) throw std::system_error(errno, std::generic_category(), "socket");
    const int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 16) != 0) {
        // Saved first, because close may change errno.
        const int e = errno;
        ::close(listener_);
        throw std::system_error(e, std::generic_category(),
                                "listen on 127.0.0.1:" + std::to_string(port));
    }
    // With port 0 the system chose the port, so the bound address is read back.
    socklen_t size = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    if (::pipe2(wake_, O_CLOEXEC) != 0)
        throw std::system_error(errno, std::generic_category(), "pipe");
    // Started last, once the listener and the pipe it polls exist.
    acceptor_ = std::thread([this] { acceptLoop(); });
}

// The order matters: the acceptor is joined first, so no client or worker is added after the loops
// below. Shutting the clients down frees workers blocked in a send, and the notification frees
// those in waitWhileHeld().
UpdateServer::~UpdateServer() {
    const char stop = 1;
    if (::write(wake_[1], &stop, 1) < 0) {
        // The threads still see the pipe close below.
    }
    if (acceptor_.joinable()) acceptor_.join();
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        for (int c : clients_) ::shutdown(c, SHUT_RDWR);
    }
    heldChanged_.notify_all();
    // Joined without the mutex, which a worker needs to leave serve().
    for (auto& w : workers_) w.join();
    for (int fd : {listener_, wake_[0], wake_[1]})
        if (fd >= 0) ::close(fd);
}

void UpdateServer::setFaults(const UpdateServerFaults& faults) {
    std::lock_guard lock(mutex_);
    faults_ = faults;
}

UpdateServerFaults UpdateServer::faults() const {
    std::lock_guard lock(mutex_);
    return faults_;
}

void UpdateServer::holdRequests() {
    std::lock_guard lock(mutex_);
    holding_ = true;
}

void UpdateServer::releaseHeld() {
    {
        std::lock_guard lock(mutex_);
        holding_ = false;
    }
    heldChanged_.notify_all();
}

bool UpdateServer::waitHeld(int count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return heldChanged_.wait_for(lock, timeout, [&] { return held_ >= count; });
}

bool UpdateServer::waitWhileHeld() {
    std::unique_lock lock(mutex_);
    if (!holding_) return !stopping_;
    // Counted before the notification, so waitHeld() sees this request. Both waits share
    // heldChanged_, hence notify_all.
    ++held_;
    heldChanged_.notify_all();
    heldChanged_.wait(lock, [&] { return !holding_ || stopping_; });
    --held_;
    return !stopping_;
}

void UpdateServer::acceptLoop() {
    while (waitReadable(listener_, wake_[0])) {
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        std::lock_guard lock(mutex_);
        // Listed before its thread starts, so serve() finds the entry to erase.
        clients_.push_back(client);
        workers_.emplace_back([this, client] { serve(client); });
    }
}

void UpdateServer::serve(int client) {
    for (;;) {
        // Five bytes are enough for requestSize() to tell the full length, which includes them;
        // only the rest is read afterwards.
        std::vector<std::uint8_t> request(5);
        if (!readAll(client, wake_[0], request.data(), request.size())) break;
        const auto size = firmware::requestSize(request);
        if (!size) break;
        request.resize(*size);
        if (!readAll(client, wake_[0], request.data() + 5, *size - 5)) break;
        if (!waitWhileHeld()) break;
        if (faults().silent) {
            // Taken, never answered: wait until the client gives up or the server stops.
            std::uint8_t sink[256];
            while (waitReadable(client, wake_[0]) && ::recv(client, sink, sizeof sink, 0) > 0) {
            }
            break;
        }
        if (!answer(client, request)) break;
    }
    ::shutdown(client, SHUT_RDWR);
    // Erased and closed under one lock, so the destructor cannot shut down a descriptor number
    // that was already closed or reused.
    std::lock_guard lock(mutex_);
    std::erase(clients_, client);
    ::close(client);
}

bool UpdateServer::answer(int client, const std::vector<std::uint8_t>& request) {
    // One copy serves the whole answer, so a setFaults() call meanwhile cannot mix two settings.
    const UpdateServerFaults f = faults();
    const firmware::UpdateStore store(store_);
    if (const auto query = firmware::decodeQueryRequest(request)) {
        ++queries_;
        // The first five characters select the type: "DOZE-1.0;" and "DOZE-01.28;" both give
        // "DOZE-".
        const auto newest = store.newest(query->name.substr(0, 5));
        const auto file = newest ? loadImage(store, newest->name) : std::nullopt;
        if (!file) return false;
        firmware::QueryAnswer a{query->id, file->name,
                                static_cast<std::uint32_t>(file->image.size()),
                                link::crc32NoFinal(file->image), file->time};
        // These faults change single fields; the image CRC and the time stay those of the real
        // file.
        if (f.foreignId) ++a.id;
        if (f.answerName) a.name = *f.answerName;
        if (f.answerLength) a.length = *f.answerLength;
        link::Bytes out = firmware::encodeQueryAnswer(a);
        if (f.badQueryCrc) out[38] ^= 0xFF;
        return sendAll(client, out.data(), out.size());
    }
    if (const auto download = firmware::decodeDownloadRequest(request)) {
        ++downloads_;
        const auto file = loadImage(store, download->name);
        if (!file) return false;
        link::Bytes out = firmware::encodeDownloadAnswer(download->id, file->name, file->image);
        // This is the byte right after the image, so the image itself arrives unchanged.
        if (f.badImageCrc) out[firmware::kDownloadImageOffset + file->image.size()] ^= 0xFF;
        const std::size_t count = f.closeEarly ? out.size() / 2 : out.size();
        // False after half an answer makes serve() close the connection.
        return sendAll(client, out.data(), count) && !f.closeEarly;
    }
    return false;
}

}  // namespace zr::sim
