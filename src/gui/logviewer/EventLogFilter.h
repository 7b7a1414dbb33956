#pragma once

#include <QSortFilterProxyModel>

namespace zr::gui {

class EventLogModel;

// The rows of the log the viewer shows, sorted by the values of a column: all records,
// fuellings only or events only, and of those only the ones whose driver or fueller ID
// holds the card text typed (in decimal or hexadecimal, either case).
class EventLogFilter : public QSortFilterProxyModel {
    Q_OBJECT
  public:
    enum class Kind { All, Fuellings, Events };

    explicit EventLogFilter(EventLogModel& model, QObject* parent = nullptr);

    void setKind(Kind kind);
    void setCardText(const QString& text);

  protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

  private:
    bool cardMatches(std::uint64_t id) const;

    EventLogModel& model_;
    Kind kind_ = Kind::All;
    QString card_;
};

}  // namespace zr::gui
