#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace zr::test {

// A web server on the loopback address, standing in for the help server and
// the production database. It keeps every request it got and answers each path as told
// (404 for paths it was not told about). Its one route is in place before it listens;
// the answers it is told, at any time, go to a table of its own under a lock, so that
// telling them never races with the requests being served.
class TestHttpServer {
  public:
    struct Seen {
        std::string target;  // path and query exactly as they came
        std::string userAgent;
        std::map<std::string, std::string> headers;
    };
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    TestHttpServer();
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    // Every request to `path` (a regular expression over the whole path) gets this
    // status and body. The first path told that matches a request answers it.
    void answer(const std::string& path, int status, std::string body);
    void handle(const std::string& path, Handler handler);

    // The server as the settings name it: "127.0.0.1:PORT".
    std::string address() const;
    int port() const { return port_; }

    std::vector<Seen> requests() const;
    // Waits until `count` requests have come in.
    bool waitForRequests(std::size_t count,
                         std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

  private:
    struct Route;
    void serve(const httplib::Request& request, httplib::Response& response) const;

    std::vector<std::shared_ptr<const Route>> routes_;  // under mutex_
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    mutable std::condition_variable arrived_;
    std::vector<Seen> seen_;
};

// A loopback port that takes connections and never says a word.
class SilentServer {
  public:
    SilentServer();
    ~SilentServer();
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;
    std::string address() const;

  private:
    int socket_ = -1;
    int port_ = 0;
};

// A loopback address where nothing listens: connections are refused at once.
std::string closedAddress();

}  // namespace zr::test
