#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include "core/cards/CardList.h"

namespace zr::gui {

// The card list and the table that shows it: row r shows record r, one cell per column
// of cards::CardColumn. An empty list still shows one blank row; an edit there makes the
// first card. Every edit goes straight into its record.
//
// The list is the user's work: it knows whether it holds edits that are neither in the
// device nor in a file (hasUnsavedEdits), so that nothing replaces them unasked.
class CardListModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit CardListModel(QObject* parent = nullptr);

    const cards::CardList& list() const { return list_; }
    std::size_t size() const { return list_.size(); }

    // Whether the list holds cards edited, added or removed since it was last read from
    // the device, written to it, opened from a card list file or saved to one. An empty
    // list has nothing to lose.
    bool hasUnsavedEdits() const { return unsaved_ && !list_.empty(); }
    // Counts every edit: a save or a read compares it to know whether the list changed
    // while the device or the disk was busy with it.
    std::uint64_t editCount() const { return edits_; }
    // The list as it stood at `editCount` is in the device or a file: unless it was
    // edited since, nothing in it is unsaved.
    void markSaved(std::uint64_t editCount);

    // A list read from the device or opened from a file: nothing in it is unsaved.
    void loadList(cards::CardList list);
    // The same cards in a new order, or cut to what the device holds (a write or an
    // export prepared them): the unsaved state stays as it was.
    void replaceList(cards::CardList list);
    // Adds records at the end; returns how many were added (the list holds at most 10000).
    std::size_t append(const cards::CardList& records);
    // A record with the defaults at the end; on an empty list it takes the blank row.
    // It is the new row until the user leaves it (finishNewRow).
    void appendDefault();
    void removeRecord(std::size_t index);
    void clear();

    // The row the Enter key (or typing into the blank row) started and the user has not
    // left yet, or -1. removeNewRow takes it away again as if it had never been started.
    int newRow() const { return newRow_; }
    void finishNewRow() { newRow_ = -1; }
    bool removeNewRow();

    // Every record in the format `code`, its number unchanged.
    void setAllFormats(int code);
    // Stable, unsigned, by number; the records move with their rows.
    void sortByNumber(Qt::SortOrder order);

    // The row of the first record with this number, or -1.
    int findNumber(std::uint64_t number) const;
    // The next cell after `from` (or before it), row by row and wrapping round, whose text
    // holds `text` in any case; invalid when none does.
    QModelIndex findText(const QString& text, const QModelIndex& from, bool forward) const;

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

  signals:
    // hasUnsavedEdits or editCount changed.
    void unsavedEditsChanged();

  private:
    void rowsChanged(int first, int last);
    void edited();
    void setUnsaved(bool unsaved);
    // The blank row of an empty list becomes a card with the defaults, the new row.
    void startFirstCard();

    cards::CardList list_;
    QStringList titles_;
    bool unsaved_ = false;
    std::uint64_t edits_ = 0;
    int newRow_ = -1;
    bool unsavedBeforeNewRow_ = false;
};

}  // namespace zr::gui
