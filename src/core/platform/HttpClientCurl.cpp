/*
 * Runs one blocking GET through libcurl and reports how it ended. httpGet makes a handle,
 * configure hangs the callbacks on it with a shared Exchange, and curl_easy_perform then calls
 * them on the same thread: onConnected before a request goes out, onHeader and onBody as the
 * answer comes in, onProgress to look at the cancel flag. The flags left in Exchange let httpGet
 * tell a reader's stop from a failure, and let stageOf name the step that failed.
 */
#include <curl/curl.h>

#include <mutex>

#include "core/platform/HttpClient.h"

namespace zr::platform {

namespace {

// Redirects a server may send before the answer counts as lost.
constexpr long kMaxRedirects = 5;

void initialiseOnce() {
    // curl_global_init must come before the other library calls and is not thread-safe everywhere,
    // so one thread runs it while others arriving here wait.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What one exchange learns as it goes, for the callbacks and the stage of a failure.
struct Exchange {
    const HttpBodyReader* body = nullptr;
    const std::atomic<bool>* cancel = nullptr;
    CURL* curl = nullptr;
    bool connected = false;    // a connection stands, the request may go out
    bool answerBegun = false;  // a status line arrived on it
    bool readerStopped = false;
};

int onConnected(void* user, char*, char*, int, int) {
    auto* x = static_cast<Exchange*>(user);
    x->connected = true;
    x->answerBegun = false;  // a redirect's new connection starts over
    return CURL_PREREQFUNC_OK;
}

std::size_t onHeader(char*, std::size_t size, std::size_t count, void* user) {
    static_cast<Exchange*>(user)->answerBegun = true;
    return size * count;
}

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* x = static_cast<Exchange*>(user);
    const std::size_t n = size * count;
    long status = 0;
    // Error statuses are not filtered out: the body of a 404 reaches the reader as well, with its
    // status.
    curl_easy_getinfo(x->curl, CURLINFO_RESPONSE_CODE, &status);
    if (!(*x->body)(static_cast<int>(status), std::string_view(data, n))) {
        x->readerStopped = true;
        return 0;  // ends the transfer; not a failure of the exchange
    }
    return n;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* x = static_cast<Exchange*>(user);
    // Non-zero makes curl stop with CURLE_ABORTED_BY_CALLBACK, which httpGet reports as cancelled.
    // curl calls this only because configure sets CURLOPT_NOPROGRESS to 0.
    return x->cancel && x->cancel->load() ? 1 : 0;
}

HttpStage stageOf(CURLcode code, const Exchange& x) {
    // A malformed address fails before onConnected has run, so without its own case it would be
    // reported as Connect.
    switch (code) {
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
            return HttpStage::OpenRequest;
        default:
            break;
    }
    if (!x.connected) return HttpStage::Connect;
    return x.answerBegun ? HttpStage::ReadAnswer : HttpStage::SendRequest;
}

long secondsRoundedUp(std::chrono::milliseconds ms) {
    // The low-speed option takes whole seconds, and 0 turns it off: 1500 ms gives 2, and 500 ms
    // gives 1 instead of truncating to 0.
    return static_cast<long>((ms.count() + 999) / 1000);
}

// Applies every option; false when the library refuses one (it then cannot work).
bool configure(CURL* curl, const HttpRequest& request, Exchange& x, curl_slist* headers) {
    bool ok = true;
    // One refusal keeps ok false whatever follows. curl copies the strings it is given but not the
    // header list or x, so both must outlive the transfer.
    auto set = [&ok](CURLcode c) { ok = ok && c == CURLE_OK; };
    set(curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str()));
    set(curl_easy_setopt(curl, CURLOPT_USERAGENT, request.userAgent.c_str()));
    set(curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L));
    // Several threads use the library: time-outs must not rely on signals.
    set(curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L));
    set(curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                         static_cast<long>(request.connectTimeout.count())));
    if (request.totalTimeout.count() > 0)
        set(curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS,
                             static_cast<long>(request.totalTimeout.count())));
    // Less than a byte a second for the idle time ends the exchange.
    set(curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L));
    set(curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, secondsRoundedUp(request.idleTimeout)));
    set(curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L));
    set(curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects));
#if LIBCURL_VERSION_NUM >= 0x075500
    set(curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https"));
    set(curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"));
#else
    set(curl_easy_setopt(curl, CURLOPT_PROTOCOLS, CURLPROTO_HTTP | CURLPROTO_HTTPS));
    set(curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS, CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    if (headers) set(curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers));
    set(curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, onConnected));
    set(curl_easy_setopt(curl, CURLOPT_PREREQDATA, &x));
    set(curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, onHeader));
    set(curl_easy_setopt(curl, CURLOPT_HEADERDATA, &x));
    set(curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onBody));
    set(curl_easy_setopt(curl, CURLOPT_WRITEDATA, &x));
    set(curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L));
    set(curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress));
    set(curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &x));
    return ok;
}

}  // namespace

HttpResult httpGet(const HttpRequest& request, const HttpBodyReader& body) {
    initialiseOnce();
    HttpResult result;
    CURL* curl = curl_easy_init();
    if (!curl) {
        result.failedStage = HttpStage::OpenSession;
        result.errorCode = CURLE_FAILED_INIT;
        return result;
    }
    curl_slist* headers = nullptr;
    if (request.noCache) {
        headers = curl_slist_append(headers, "Cache-Control: no-cache");
        headers = curl_slist_append(headers, "Pragma: no-cache");
    }
    Exchange x;
    x.body = &body;
    x.cancel = request.cancel;
    x.curl = curl;
    if (!configure(curl, request, x, headers)) {
        result.failedStage = HttpStage::OpenSession;
        result.errorCode = CURLE_FAILED_INIT;
    } else {
        const CURLcode code = curl_easy_perform(curl);
        long status = 0;
        // Asked for after a failure too, so an answer that broke off still reports its status.
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        result.status = static_cast<int>(status);
        // The reader's stop arrives here as CURLE_WRITE_ERROR, and readerStopped sets it apart
        // from a real write failure. A 404 or 500 counts as completed too, so callers must check
        // status.
        if (code == CURLE_OK || (code == CURLE_WRITE_ERROR && x.readerStopped)) {
            result.completed = true;
        } else {
            result.cancelled = code == CURLE_ABORTED_BY_CALLBACK;
            result.failedStage = stageOf(code, x);
            result.errorCode = static_cast<int>(code);
        }
    }
    // Freed only after the transfer, which reads the list; null, as when noCache is off, is
    // allowed.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return result;
}

}  // namespace zr::platform
