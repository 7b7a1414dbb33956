#pragma once

#include <optional>
#include <string>

#include "core/session/SessionEvents.h"

namespace zr::cli {

// The session's reports on a terminal: new cards and fuel status on standard output,
// everything else as log lines on standard error.
class SessionPrinter final : public session::SessionEvents {
public:
    explicit SessionPrinter(app::Log& log) : log_(log) {}

    void write(const std::string& text, int colour) override { log_.write(text, colour); }
    void deviceConnected(const session::ConnectedDevice& device) override;
    void deviceLost() override;
    void newCardsChanged(const std::vector<cards::TInputRow>& rows, std::optional<std::size_t> selected) override;
    void fuelStatus(const session::FuelStatus& status) override;
    void tagRead(const cards::TInputRow& tag) override;

private:
    app::Log& log_;
    std::size_t shownCards_ = 0;
    session::FuelStatus lastFuel_;
};

}  // namespace zr::cli
