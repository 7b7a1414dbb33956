#pragma once

#include <string>

namespace zr::app {

// Colour codes of the message log: 0 information (black), 1 error or warning (red),
// 2 success (green); any other code shows black.
enum LogColour : int { kLogInfo = 0, kLogError = 1, kLogSuccess = 2 };

// Where core operations report to the user. The window, the command line and the tests
// each supply their own sink.
class Log {
public:
    virtual ~Log() = default;
    virtual void write(const std::string& text, int colour) = 0;

    void info(const std::string& text) { write(text, kLogInfo); }
    void error(const std::string& text) { write(text, kLogError); }
    void success(const std::string& text) { write(text, kLogSuccess); }
};

// A sink that drops everything, for callers that have nobody to tell.
class NullLog final : public Log {
public:
    void write(const std::string&, int) override {}
};

}  // namespace zr::app
