#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <cstdint>

#include "core/cards/CardList.h"

namespace zr::gui {

// The card list and the table that shows it: row r shows record r, one cell per column
// of cards::CardColumn. An empty list still shows one blank row, whose cells take no
// edits. Every edit goes straight into its record.
class CardListModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit CardListModel(QObject* parent = nullptr);

    const cards::CardList& list() const { return list_; }
    std::size_t size() const { return list_.size(); }

    // The table refilled from a new list (a read, a file, a sort for writing).
    void replaceList(cards::CardList list);
    // Adds records at the end; returns how many were added (the list holds at most 10000).
    std::size_t append(const cards::CardList& records);
    // A record with the defaults at the end; on an empty list it takes the blank row.
    void appendDefault();
    void removeRecord(std::size_t index);
    void clear();

    // Every record in the format `code`, its number unchanged.
    void setAllFormats(int code);
    // Stable, unsigned, by number; the records move with their rows.
    void sortByNumber(Qt::SortOrder order);

    // The row of the first record with this number, or -1.
    int findNumber(std::uint64_t number) const;
    // The next cell after `from` (or before it), row by row and wrapping round, whose text
    // holds `text` in any case; invalid when none does.
    QModelIndex findText(const QString& text, const QModelIndex& from, bool forward) const;

    // Edits since the list was last read, opened or saved: `editCount` counts every edit,
    // and whoever put the list somewhere safe marks the count it saved.
    bool hasUnsavedEdits() const { return edits_ != savedEdits_; }
    std::uint64_t editCount() const { return edits_; }
    void markSaved(std::uint64_t editCount) { savedEdits_ = editCount; }

    // Qt model interface.
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;

    // Role of the coded cells: the code itself (the drop-down lists choose by position).
    static constexpr int kCodeRole = Qt::UserRole;
    static constexpr int kMaxLimit = 65535;

  private:
    void rowsChanged(int first, int last);

    cards::CardList list_;
    QStringList titles_;
    std::uint64_t edits_ = 0;
    std::uint64_t savedEdits_ = 0;
};

}  // namespace zr::gui
