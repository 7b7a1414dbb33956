#pragma once

#include "core/cards/CardTransfer.h"
#include "core/link/LinkState.h"
#include "core/session/SessionEvents.h"

namespace zr::gui {

// A long operation's progress as the session reports it to the window's progress bar,
// and the end of the program as the reason to stop at the next step.
class SessionProgress final : public cards::TransferProgress {
  public:
    SessionProgress(session::SessionEvents& events, const link::LinkState& state)
        : events_(events), state_(state) {}
    void start(int maximum) override { events_.progressStart(maximum); }
    void step(int position) override { events_.progressStep(position); }
    void end() override { events_.progressEnd(); }
    bool cancelled() const override { return state_.shuttingDown; }

  private:
    session::SessionEvents& events_;
    const link::LinkState& state_;
};

}  // namespace zr::gui
