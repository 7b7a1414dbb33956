#include "support/TestHttpServer.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <regex>
#include <stdexcept>

namespace zr::test {

namespace {
constexpr const char* kLoopback = "127.0.0.1";

// A loopback socket bound to a port of the system's choosing; listening when asked.
int boundSocket(int& port, bool listening) {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) throw std::runtime_error("no socket");
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        (listening && ::listen(s, 16) != 0) ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        ::close(s);
        throw std::runtime_error("cannot bind a loopback port");
    }
    port = ntohs(a.sin_port);
    return s;
}
}  // namespace

struct TestHttpServer::Route {
    std::regex path;
    Handler handler;
};

TestHttpServer::TestHttpServer() : server_(std::make_unique<httplib::Server>()) {
    // Kept before it is answered: a client that has its answer finds its request here.
    server_->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
        Seen s;
        s.target = req.target;
        s.userAgent = req.get_header_value("User-Agent");
        for (const auto& [k, v] : req.headers) s.headers[k] = v;
        {
            std::lock_guard lock(mutex_);
            seen_.push_back(std::move(s));
        }
        arrived_.notify_all();
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // The server's only route, set before it listens: the paths told later are looked
    // up in our own table.
    server_->Get(".*",
                 [this](const httplib::Request& req, httplib::Response& res) { serve(req, res); });
    port_ = server_->bind_to_any_port(kLoopback);
    if (port_ <= 0) throw std::runtime_error("cannot bind a loopback port");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // A stop before the loop runs would be lost, and the loop would never end.
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TestHttpServer::~TestHttpServer() {
    server_->stop();
    thread_.join();
}

void TestHttpServer::answer(const std::string& path, int status, std::string body) {
    handle(path, [status, body](const httplib::Request&, httplib::Response& res) {
        res.status = status;
        res.set_content(body, "application/octet-stream");
    });
}

void TestHttpServer::handle(const std::string& path, Handler handler) {
    auto route = std::make_shared<const Route>(Route{std::regex(path), std::move(handler)});
    std::lock_guard lock(mutex_);
    routes_.push_back(std::move(route));
}

void TestHttpServer::serve(const httplib::Request& req, httplib::Response& res) const {
    std::shared_ptr<const Route> route;
    {
        std::lock_guard lock(mutex_);
        for (const auto& r : routes_) {
            if (std::regex_match(req.path, r->path)) {
                route = r;
                break;
            }
        }
    }
    // Handled outside the lock: a handler may take its time, or wait for the test.
    if (route)
        route->handler(req, res);
    else
        res.status = 404;
}

std::string TestHttpServer::address() const {
    return std::string(kLoopback) + ":" + std::to_string(port_);
}

std::vector<TestHttpServer::Seen> TestHttpServer::requests() const {
    std::lock_guard lock(mutex_);
    return seen_;
}

bool TestHttpServer::waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, timeout, [&] { return seen_.size() >= count; });
}

SilentServer::SilentServer() {
    socket_ = boundSocket(port_, true);
}

SilentServer::~SilentServer() {
    ::close(socket_);
}

std::string SilentServer::address() const {
    return std::string(kLoopback) + ":" + std::to_string(port_);
}

std::string closedAddress() {
    // Bound but not listening: the port is ours, so nobody else can start listening on
    // it while the test runs, and a connection is refused.
    static int port = 0;
    static const int held = boundSocket(port, false);
    (void)held;
    return std::string(kLoopback) + ":" + std::to_string(port);
}

}  // namespace zr::test
