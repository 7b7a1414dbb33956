/*
 * Builds the query strings of a tag's three reports, sends one by HTTP GET and judges the answer.
 * sendReport checks the host, collects a bounded part of the body and passes it to
 * readReportAnswer, whose verdict becomes the return value. Failures leave one log line, while a
 * cancelled request leaves none. No state is kept between calls, so the order of the reports is up
 * to the caller.
 */
#include "core/net/ProductionReport.h"

#include <cstdio>

#include "core/app/Language.h"
#include "core/net/ServerAddress.h"
#include "core/net/UrlEncoding.h"
#include "core/platform/Cp1251.h"
#include "core/platform/HttpClient.h"

namespace zr::net {

using app::tr2;

namespace {

// Longer answers (an error page) are cut: the log shows one line.
constexpr std::size_t kAnswerShown = 200;

std::string head(std::uint32_t serial, std::string_view executor) {
    // Encoding the name keeps it inside its own parameter: a "&" in it goes out as "%26" and
    // cannot begin another one.
    return "prog.ashx?SERIAL=" + std::to_string(serial) + "&EXECUTOR=" + urlEncode1251(executor);
}

std::string hex8(std::uint32_t v) {
    // Eight digits and the closing null: a 32-bit value never needs more, and 1 becomes
    // "00000001".
    char text[9];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(v));
    return text;
}

// Whole UTF-8 characters only, at most `limit` bytes.
std::string cutUtf8(const std::string& text, std::size_t limit) {
    if (text.size() <= limit) return text;
    // Steps back while the first byte to be dropped is a continuation byte. With a limit of 200
    // and a two-byte letter at bytes 199 and 200, the cut moves to 199.
    std::size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut);
}

}  // namespace

std::string registrationQuery(std::uint32_t serial, std::string_view executor) {
    return head(serial, executor) + "&BVER=&FLAGS=0&TYPE=0";
}

std::string startedQuery(std::uint32_t serial, std::string_view executor,
                         std::string_view firmwareVersion) {
    return head(serial, executor) + "&FWVER=" + urlEncode1251(firmwareVersion) + "&STATE=0";
}

std::string finishedQuery(std::uint32_t serial, std::string_view executor,
                          std::string_view firmwareVersion, std::uint32_t resultFlags,
                          std::uint32_t checkFlags) {
    return head(serial, executor) + "&FWVER=" + urlEncode1251(firmwareVersion) +
           "&STATE=1&FLAGCHECK=" + hex8(checkFlags) + "&FLAGRESULT=" + hex8(resultFlags);
}

ReportAnswer readReportAnswer(std::string_view body) {
    ReportAnswer a;
    body = body.substr(0, kReportAnswerLimit);
    // Exact and case-sensitive, with no leading space skipped; whatever follows "OK" is ignored.
    a.confirmed = body.substr(0, 2) == "OK";
    if (a.confirmed) return a;
    // The server's own text, in whichever of the two encodings it came.
    std::string text =
        platform::isValidUtf8(body) ? std::string(body) : platform::cp1251ToUtf8(body);
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    // Control characters are spaces by now, so an answer of nothing but line ends finds no first
    // character and counts as empty.
    const auto first = text.find_first_not_of(' ');
    const auto last = text.find_last_not_of(' ');
    text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    a.logText = text.empty() ? tr2("Пустой ответ сервера", "Empty server response")
                             : cutUtf8(text, kAnswerShown);
    return a;
}

bool sendReport(const std::string& host, const std::string& query, app::Log& log,
                const NetTimeouts& timeouts, const std::atomic<bool>* cancel) {
    // parseServerAddress would refuse a blank host as well; testing it first lets the log tell a
    // missing setting from a malformed one.
    if (host.find_first_not_of(" \t") == std::string::npos) {
        log.error(tr2("Адрес базы не задан", "Database address is not set"));
        return false;
    }
    const auto server = parseServerAddress(host);
    if (!server) {
        log.error(badAddressText(host));
        return false;
    }
    platform::HttpRequest request;
    request.url = server->url("/" + query);
    request.userAgent = kReportUserAgent;
    request.connectTimeout = timeouts.connect;
    request.idleTimeout = timeouts.idle;
    request.noCache = true;
    request.cancel = cancel;
    std::string body;
    const auto result = platform::httpGet(request, [&body](int, std::string_view piece) {
        // The body never grows past the limit, so the subtraction cannot wrap. With 3990 bytes
        // held, a piece of 100 adds only 10, and the handler then returns false.
        body.append(piece.substr(0, kReportAnswerLimit - body.size()));
        return body.size() < kReportAnswerLimit;
    });
    // Tested before `completed`, so that giving up is not logged as a failed request.
    if (result.cancelled) return false;
    if (!result.completed) {
        log.error(httpFailureText(result.failedStage, result.errorCode));
        return false;
    }
    const ReportAnswer answer = readReportAnswer(body);
    if (!answer.confirmed) log.error(answer.logText);
    return answer.confirmed;
}

}  // namespace zr::net
