/*
 * Draws a transfer's progress as one counter on standard error, rewritten in place, and stays
 * silent when standard error is not a terminal.
 */
#pragma once

#include <unistd.h>

#include <cstdio>

#include "core/cards/CardTransfer.h"

namespace zr::cli {

// Progress on standard error as "position/maximum", when somebody watches it.
class TerminalProgress final : public cards::TransferProgress {
  public:
    TerminalProgress() : shown_(isatty(STDERR_FILENO) != 0) {}
    void start(int maximum) override { maximum_ = maximum; }
    void step(int position) override {
        if (shown_) std::fprintf(stderr, "\r%d/%d", position, maximum_);
    }
    void end() override {
        // The maximum is zeroed afterwards, so an end without a start prints nothing.
        if (shown_ && maximum_ > 0) std::fprintf(stderr, "\r%d/%d\n", maximum_, maximum_);
        maximum_ = 0;
    }

  private:
    bool shown_;
    int maximum_ = 0;
};

}  // namespace zr::cli
