#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/app/Log.h"
#include "core/net/HttpMessages.h"

namespace zr::net {

// The production database's web service: one GET of "prog.ashx" at the server's root per
// report, the data in the query string; an answer that begins with "OK" confirms it.
inline constexpr const char* kReportUserAgent = "ROZI Prog";
// At most this much of an answer is read.
inline constexpr std::size_t kReportAnswerLimit = 4000;

// The query strings of the three reports (serial in decimal, texts URL-encoded, flags as
// eight upper-case hexadecimal digits).
std::string registrationQuery(std::uint32_t serial, std::string_view executor);
std::string startedQuery(std::uint32_t serial, std::string_view executor,
                         std::string_view firmwareVersion);
std::string finishedQuery(std::uint32_t serial, std::string_view executor,
                          std::string_view firmwareVersion, std::uint32_t resultFlags,
                          std::uint32_t checkFlags);

// What an answer comes to: confirmed, or the text to show the user instead (one line of
// printable text, cut to a length the log shows).
struct ReportAnswer {
    bool confirmed = false;
    std::string logText;
};
ReportAnswer readReportAnswer(std::string_view body);

// Sends one report to the server `host` ("host[:port]"); true when the server confirmed
// it. Every failure is logged in one line and ends the report: it is not repeated. Setting
// `cancel` gives the report up at once, without a line: the caller says what was not sent.
bool sendReport(const std::string& host, const std::string& query, app::Log& log,
                const NetTimeouts& timeouts = {}, const std::atomic<bool>* cancel = nullptr);

}  // namespace zr::net
