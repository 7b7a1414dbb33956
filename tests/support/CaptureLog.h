/*
 * Stores log lines under a mutex, so threads may log while the test reads; readers get a copy or a
 * count.
 */
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "core/app/Log.h"

namespace zr::test {

// Keeps every log line with its colour, for tests to look at.
class CaptureLog final : public app::Log {
public:
    struct Line {
        std::string text;
        int colour;
    };
    void write(const std::string& text, int colour) override {
        std::lock_guard lock(mutex_);
        lines_.push_back({text, colour});
    }
    std::vector<Line> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    int count(const std::string& text) const {
        std::lock_guard lock(mutex_);
        int n = 0;
        // Adds 1 for each line equal to the whole text; a line merely containing it adds nothing.
        for (const auto& l : lines_) n += l.text == text;
        return n;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
};

}  // namespace zr::test
