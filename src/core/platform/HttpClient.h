#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <string_view>

namespace zr::platform {

// The steps of one HTTP exchange, named as the user is told where it failed.
enum class HttpStage {
    OpenSession,  // the HTTP machinery could not be set up
    Connect,      // the server's name did not resolve or it took no connection
    OpenRequest,  // the request itself could not be made (a malformed address)
    SendRequest,  // connected, but the request went out or was answered badly
    ReadAnswer,   // the answer began and then broke off
};

struct HttpRequest {
    std::string url;  // "http://host[:port]/path?query"
    std::string userAgent;
    std::chrono::milliseconds connectTimeout{30000};
    // No byte for this long (sending or receiving) ends the exchange.
    std::chrono::milliseconds idleTimeout{30000};
    // The whole exchange may take no longer than this; zero for no limit.
    std::chrono::milliseconds totalTimeout{0};
    // Ask caches on the way (a proxy) for a fresh answer.
    bool noCache = false;
    // Set from another thread to give up at the next chance (the program is ending).
    const std::atomic<bool>* cancel = nullptr;
};

struct HttpResult {
    bool completed = false;  // an answer came whole, or the body reader had enough
    HttpStage failedStage = HttpStage::OpenSession;
    // The HTTP library's code for what failed, as the user is shown it.
    int errorCode = 0;
    int status = 0;          // the HTTP status, 0 when none arrived
    bool cancelled = false;  // `cancel` was set
};

// Gets the answer's body in pieces as they arrive, with the status they belong to.
// Returns false to stop reading: the exchange then counts as completed.
using HttpBodyReader = std::function<bool(int status, std::string_view piece)>;

// One GET request. Redirects to other http or https addresses are followed (at most
// five); the system's proxy variables (http_proxy, no_proxy ...) are honoured.
HttpResult httpGet(const HttpRequest& request, const HttpBodyReader& body);

}  // namespace zr::platform
