/*
 * Prints what a session reports: card numbers, tags and fuel readings as plain lines on standard
 * output, connection news through the log. It remembers how many cards it has shown and the last
 * fuel status, because the session hands over whole lists and whole statuses while only what is
 * new should be printed.
 */
#include "cli/SessionPrinter.h"

#include <iostream>

#include "core/app/Language.h"
#include "core/cards/CardNumber.h"

namespace zr::cli {

void SessionPrinter::deviceConnected(const session::ConnectedDevice& device) {
    log_.success(device.title.empty() ? device.identity.versionText : device.title);
}

void SessionPrinter::deviceLost() { log_.error(app::tr2("Устройство потеряно", "Device lost")); }

void SessionPrinter::newCardsChanged(const std::vector<cards::TInputRow>& rows, std::optional<std::size_t>) {
    // Only cards appended since the last report are new; a shorter list was cleared.
    if (rows.size() < shownCards_) shownCards_ = 0;
    for (std::size_t i = shownCards_; i < rows.size(); ++i)
        std::cout << cards::formatCardNumber(rows[i].number, rows[i].format) << std::endl;
    // With 3 cards shown, a list of 5 prints rows 3 and 4.
    shownCards_ = rows.size();
}

void SessionPrinter::fuelStatus(const session::FuelStatus& status) {
    // The clock is printed only when present and different from the last status, so repeated polls
    // stay quiet.
    if (status.clockText && status.clockText != lastFuel_.clockText)
        std::cout << "clock=" << *status.clockText << std::endl;
    if (status.counter && status.counter != lastFuel_.counter)
        std::cout << "counter=" << *status.counter << " litres=" << status.litresText.value_or("") << std::endl;
    // Replaces the whole memory, absent values included.
    lastFuel_ = status;
}

void SessionPrinter::tagRead(const cards::TInputRow& tag) {
    std::cout << "tag=" << cards::formatCardNumber(tag.number, tag.format) << std::endl;
}

}  // namespace zr::cli
