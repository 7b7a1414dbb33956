/*
 * Narrows the log model's rows by record kind and by part of a card ID, and sorts them by the
 * model's Qt::UserRole values; each setter stores its condition and has the rows tested again.
 */
#include "gui/logviewer/EventLogFilter.h"

#include "gui/logviewer/EventLogModel.h"

namespace zr::gui {

EventLogFilter::EventLogFilter(EventLogModel& model, QObject* parent)
    : QSortFilterProxyModel(parent), model_(model) {
    setSourceModel(&model);
    setSortRole(Qt::UserRole);
}

void EventLogFilter::setKind(Kind kind) {
    kind_ = kind;
    invalidateFilter();
}

void EventLogFilter::setCardText(const QString& text) {
    card_ = text.trimmed().toLower();
    invalidateFilter();
}

bool EventLogFilter::cardMatches(std::uint64_t id) const {
    // The digits come out in lower case, hence toLower() above: ID 255 matches "25" and "ff".
    const auto value = static_cast<qulonglong>(id);
    return QString::number(value).contains(card_) || QString::number(value, 16).contains(card_);
}

bool EventLogFilter::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    const auto& r = model_.entry(sourceRow).record;
    if ((kind_ == Kind::Fuellings && r.event) || (kind_ == Kind::Events && !r.event)) return false;
    if (card_.isEmpty()) return true;
    // Events have no card to match, so a card text hides them all.
    return !r.event && (cardMatches(r.driverId) || cardMatches(r.fuellerId));
}

}  // namespace zr::gui
