#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "core/eventlog/EventLogCsv.h"

namespace zr::gui {

// The event log's records as table rows, one per record. The display role shows the
// texts, Qt::UserRole the values to sort by (numbers as numbers).
class EventLogModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column {
        kEntry,
        kTime,
        kKind,
        kLitres,
        kDriverId,
        kFuellerId,
        kDriverName,
        kFuellerName,
        kPosition,
        kDetails,  // last: it takes the room the others leave
        kColumnCount
    };

    using QAbstractTableModel::QAbstractTableModel;

    void setLog(const eventlog::EventLogTable& table);
    const eventlog::EventLogTable& log() const { return table_; }
    const eventlog::EventLogEntry& entry(int row) const { return table_.entries[row]; }

    // A card ID as the table shows it: decimal, or hexadecimal in the old format.
    QString idText(std::uint64_t id) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  private:
    QVariant text(const eventlog::EventLogEntry& e, int column) const;
    QVariant sortValue(const eventlog::EventLogEntry& e, int column) const;

    eventlog::EventLogTable table_;
};

}  // namespace zr::gui
