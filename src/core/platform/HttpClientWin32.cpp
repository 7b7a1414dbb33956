// One GET over WinINet: the system's HTTP client, which takes the proxy the user set up for
// the whole system (INTERNET_OPEN_TYPE_PRECONFIG) and follows redirects by itself.
#include <windows.h>
#include <wininet.h>

#include <array>
#include <memory>

#include "core/platform/HttpClient.h"
#include "core/platform/WideText.h"

namespace zr::platform {

namespace {

// Both handles close on whichever return is taken. In httpGet the request handle is declared after
// the session, so it is destroyed first, while the session it was opened from is still alive.
struct HandleCloser {
    void operator()(HINTERNET h) const {
        if (h) InternetCloseHandle(h);
    }
};
using Handle = std::unique_ptr<void, HandleCloser>;

DWORD millisecondsOf(std::chrono::milliseconds ms) {
    // WinINet reads 0 as "no time-out"; one millisecond is the least wait there is.
    return ms.count() <= 0 ? 1 : static_cast<DWORD>(ms.count());
}

// Where a failed InternetOpenUrl stopped, from its error.
HttpStage stageOfOpen(DWORD error) {
    // InternetOpenUrlW looks up the name, connects, sends and waits for the headers in one call,
    // so the error code is what is left to tell these steps apart. A code not listed counts as
    // SendRequest.
    switch (error) {
        case ERROR_INTERNET_INVALID_URL:
        case ERROR_INTERNET_UNRECOGNIZED_SCHEME:
        case ERROR_INTERNET_INVALID_OPTION:
            return HttpStage::OpenRequest;
        case ERROR_INTERNET_NAME_NOT_RESOLVED:
        case ERROR_INTERNET_CANNOT_CONNECT:
        case ERROR_INTERNET_TIMEOUT:
        case ERROR_INTERNET_PROXY_SERVER_UNREACHABLE:
            return HttpStage::Connect;
        default:
            return HttpStage::SendRequest;
    }
}

// A request without a cancel flag can't be cancelled: the null test comes before the load.
bool cancelled(const HttpRequest& request) { return request.cancel && request.cancel->load(); }

}  // namespace

// Runs in one blocking call and hands the body on piece by piece. An early return leaves
// failedStage and errorCode set; completed becomes true just at the end. An HTTP error such as 404
// is no failure here: its status and body reach the caller like those of a 200.
HttpResult httpGet(const HttpRequest& request, const HttpBodyReader& body) {
    HttpResult result;
    Handle session(InternetOpenW(widen(request.userAgent).c_str(), INTERNET_OPEN_TYPE_PRECONFIG,
                                 nullptr, nullptr, 0));
    if (!session) {
        result.failedStage = HttpStage::OpenSession;
        result.errorCode = static_cast<int>(GetLastError());
        return result;
    }
    // The option calls take the address and size of a DWORD, hence the two locals. They are set on
    // the session before the URL is opened, because the request handle inherits them from it.
    DWORD connect = millisecondsOf(request.connectTimeout);
    DWORD idle = millisecondsOf(request.idleTimeout);
    InternetSetOptionW(session.get(), INTERNET_OPTION_CONNECT_TIMEOUT, &connect, sizeof connect);
    InternetSetOptionW(session.get(), INTERNET_OPTION_SEND_TIMEOUT, &idle, sizeof idle);
    InternetSetOptionW(session.get(), INTERNET_OPTION_RECEIVE_TIMEOUT, &idle, sizeof idle);

    // These headers speak to proxies and servers on the way, while the flags below deal with
    // WinINet's own cache on this machine.
    const std::wstring headers =
        request.noCache ? L"Cache-Control: no-cache\r\nPragma: no-cache\r\n" : L"";
    DWORD flags = INTERNET_FLAG_NO_UI | INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_AUTH;
    if (request.noCache) flags |= INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE;
    // Taken before the open, so the time spent connecting counts towards totalTimeout as well.
    const auto started = std::chrono::steady_clock::now();
    Handle url(InternetOpenUrlW(session.get(), widen(request.url).c_str(),
                                headers.empty() ? nullptr : headers.c_str(),
                                static_cast<DWORD>(headers.size()), flags, 0));
    if (!url) {
        const DWORD error = GetLastError();
        result.failedStage = stageOfOpen(error);
        result.errorCode = static_cast<int>(error);
        return result;
    }
    DWORD status = 0;
    DWORD size = sizeof status;
    // With HTTP_QUERY_FLAG_NUMBER the status arrives as a DWORD instead of text. After redirects
    // it is the status of the last answer.
    if (!HttpQueryInfoW(url.get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size,
                        nullptr)) {
        result.failedStage = HttpStage::SendRequest;
        result.errorCode = static_cast<int>(GetLastError());
        return result;
    }
    result.status = static_cast<int>(status);

    // The same buffer serves each read, so the view given to body holds good during that call and
    // must be copied to be kept.
    std::array<char, 16384> buffer{};
    for (;;) {
        if (cancelled(request)) {
            result.cancelled = true;
            result.failedStage = HttpStage::ReadAnswer;
            result.errorCode = ERROR_INTERNET_OPERATION_CANCELLED;
            return result;
        }
        // A totalTimeout of zero or less means no limit. The test runs between reads, so a read
        // already waiting is bounded by the idle time-out instead.
        if (request.totalTimeout.count() > 0 &&
            std::chrono::steady_clock::now() - started > request.totalTimeout) {
            result.failedStage = HttpStage::ReadAnswer;
            result.errorCode = ERROR_INTERNET_TIMEOUT;
            return result;
        }
        DWORD got = 0;
        if (!InternetReadFile(url.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got)) {
            result.failedStage = HttpStage::ReadAnswer;
            result.errorCode = static_cast<int>(GetLastError());
            return result;
        }
        if (got == 0) break;  // the whole body is in
        // A reader that returns false has seen enough: the loop ends early and the result still
        // counts as completed.
        if (!body(result.status, std::string_view(buffer.data(), got))) break;
    }
    result.completed = true;
    return result;
}

}  // namespace zr::platform
