/*
 * Holds the card records and offers them to Qt views as an editable table. A cell edit enters
 * through setData, is tried on a copy of the record by applyEdit, and reaches the list only when
 * the copy differs. Changes to cards end in edited(), which raises the edit count and the unsaved
 * flag and signals both; loading also raises the count but clears the flag. An empty list still
 * has one visible row, so insertions and removals around it are announced to the views differently
 * from the rest. The new-row index, with the unsaved state remembered beside it, lets a row just
 * started be taken back.
 */
#include "gui/cards/CardListModel.h"

#include <algorithm>
#include <optional>

#include "core/cards/CardCells.h"
#include "core/cards/CardNumber.h"

namespace zr::gui {

using namespace cards;

namespace {

// Columns without a code give -1, so a view asking for kCodeRole there gets a number and not an
// empty value.
int codeOf(const TInfoRow& r, int column) {
    switch (column) {
        case kColStatus:
            return r.status;
        case kColType:
            return r.cardType;
        case kColFormat:
            return r.format;
        case kColCategory:
            return r.category;
        case kColMode:
            return r.mode;
        default:
            return -1;
    }
}

// Must list the same columns as codeOf, or a code could be shown but not stored. The null result
// for other columns is what makes applyEdit refuse the edit.
int* codeField(TInfoRow& r, int column) {
    switch (column) {
        case kColStatus:
            return &r.status;
        case kColType:
            return &r.cardType;
        case kColFormat:
            return &r.format;
        case kColCategory:
            return &r.category;
        case kColMode:
            return &r.mode;
        default:
            return nullptr;
    }
}

// The edit of one cell applied to a record; false when the value is refused (a number
// text that no card number of the row's format reads as).
bool applyEdit(TInfoRow& r, int column, const QVariant& value, int role) {
    // The code is stored without a range check, which is left to the caller; a value that does not
    // convert to a number becomes 0.
    if (role == CardListModel::kCodeRole) {
        int* field = codeField(r, column);
        if (!field) return false;
        *field = value.toInt();
        return true;
    }
    // Text edits reach only the name, number and limit; coded columns fall to the default below
    // and change through kCodeRole alone.
    if (role != Qt::EditRole) return false;
    const std::string text = value.toString().toStdString();
    switch (column) {
        case kColName:
            r.name = text;
            return true;
        case kColNumber: {
            // An emptied cell is number 0, as a new card starts.
            const auto number =
                text.empty() ? std::optional<std::uint64_t>(0) : tryParseCardNumber(text, r.format);
            if (!number) return false;
            r.number = *number;
            return true;
        }
        case kColLimit: {
            // The table keeps a limit the device can hold.
            const auto v = static_cast<std::int64_t>(readDecimal(text));
            // The clamp works in 64 bits, before the cast to int, so a large value cannot wrap on
            // the way: 70000 is stored as 65535, and -5 as 0.
            r.limit = static_cast<int>(std::clamp<std::int64_t>(v, 0, CardListModel::kMaxLimit));
            return true;
        }
        default:
            return false;
    }
}

}  // namespace

CardListModel::CardListModel(QObject* parent) : QAbstractTableModel(parent) {
    // The model keeps its own copy of the titles because setHeaderData can replace them one by
    // one.
    for (const auto& title : cardColumnTitles()) titles_ << QString::fromStdString(title);
}

int CardListModel::rowCount(const QModelIndex& parent) const {
    // The count is 1 even when list_ is empty, so a valid row does not prove that a record exists:
    // code that turns a row into a record has to check list_.size() first.
    return parent.isValid() ? 0 : std::max(1, static_cast<int>(list_.size()));
}

int CardListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kCardColumns;
}

QVariant CardListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= list_.size()) return {};
    const TInfoRow& r = list_[static_cast<std::size_t>(index.row())];
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return QString::fromStdString(cardCell(r, index.column()));
    if (role == kCodeRole) return codeOf(r, index.column());
    return {};
}

bool CardListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid()) return false;
    // The blank row of an empty list shows where the first card goes: an edit there
    // makes it.
    const bool blankRow = list_.empty() && index.row() == 0;
    if (!blankRow && static_cast<std::size_t>(index.row()) >= list_.size()) return false;
    const auto row = static_cast<std::size_t>(index.row());
    // Working on a copy leaves the list untouched when the value is refused. For the blank row the
    // copy starts from a default record, so storing a default value there creates no card.
    const TInfoRow before = blankRow ? TInfoRow{} : list_[row];
    TInfoRow after = before;
    if (!applyEdit(after, index.column(), value, role)) return false;
    // An editor that closes stores its text again: only a real change is an edit.
    if (after == before) return true;
    // Has to run before the assignment below, since list_[0] does not exist until then, and before
    // edited(), so that the earlier unsaved state can still be remembered.
    if (blankRow) startFirstCard();
    list_[row] = std::move(after);
    edited();
    if (role == kCodeRole) {
        // A new format reprints the number; the number itself stays.
        emit dataChanged(this->index(index.row(), kColNumber),
                         this->index(index.row(), kColFormat));
    }
    // The blank row had empty cells and now shows a whole record, so every cell is repainted and
    // not just the edited one.
    if (blankRow)
        rowsChanged(0, 0);
    else
        emit dataChanged(index, index);
    return true;
}

// No row insertion is announced: rowCount is 1 before and after, and the row on screen merely
// gains a record.
void CardListModel::startFirstCard() {
    unsavedBeforeNewRow_ = unsaved_;
    list_.push_back(TInfoRow{});
    newRow_ = 0;
}

// Both fields are set before the signal, because listeners read them from within it. Call it after
// the list has changed, since hasUnsavedEdits also looks at whether the list is empty.
void CardListModel::edited() {
    ++edits_;
    unsaved_ = true;
    emit unsavedEditsChanged();
}

void CardListModel::setUnsaved(bool unsaved) {
    unsaved_ = unsaved;
    emit unsavedEditsChanged();
}

// If a save started at count 7 and the user edits meanwhile, the count is 8 and markSaved(7)
// leaves the list unsaved.
void CardListModel::markSaved(std::uint64_t editCount) {
    if (editCount == edits_) setUnsaved(false);
}

Qt::ItemFlags CardListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

QVariant CardListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= titles_.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    return titles_[section];
}

bool CardListModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                                  int role) {
    const bool text = role == Qt::DisplayRole || role == Qt::EditRole;
    if (orientation != Qt::Horizontal || !text || section < 0 || section >= titles_.size())
        return false;
    titles_[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

// The signal is sent although the unsaved flag is not touched here: hasUnsavedEdits also depends
// on the list being empty, and loadList relies on this signal for its own changes.
void CardListModel::replaceList(CardList list) {
    beginResetModel();
    list_ = std::move(list);
    if (list_.size() > kMaxCards) list_.resize(kMaxCards);
    newRow_ = -1;
    endResetModel();
    emit unsavedEditsChanged();
}

// The count rises even though nothing is unsaved, so a save or read begun on the former list finds
// that its count no longer matches.
void CardListModel::loadList(CardList list) {
    ++edits_;
    unsaved_ = false;
    replaceList(std::move(list));
}

std::size_t CardListModel::append(const CardList& records) {
    // The inner min keeps this unsigned subtraction from wrapping. With 9998 cards and 5 records,
    // room is 2 and only the first two records are added.
    const std::size_t room = kMaxCards - std::min(kMaxCards, list_.size());
    const std::size_t n = std::min(room, records.size());
    if (n == 0) return 0;
    newRow_ = -1;
    const int first = static_cast<int>(list_.size());
    const int last = first + static_cast<int>(n) - 1;
    // The blank row of an empty list becomes the first record.
    const bool blankRowTaken = list_.empty();
    // Views already count the blank row, so three records put into an empty list announce only
    // rows 1 to 2, and a single one announces no insertion. Three records after five cards
    // announce rows 5 to 7.
    if (!blankRowTaken || n > 1) beginInsertRows({}, blankRowTaken ? 1 : first, last);
    list_.insert(list_.end(), records.begin(), records.begin() + static_cast<std::ptrdiff_t>(n));
    if (!blankRowTaken || n > 1) endInsertRows();
    if (blankRowTaken) rowsChanged(0, 0);
    edited();
    return n;
}

// The unsaved state is read before append, which sets it, and newRow_ is assigned afterwards,
// because append resets it to -1.
void CardListModel::appendDefault() {
    const bool unsavedBefore = unsaved_;
    if (append({TInfoRow{}}) == 0) return;
    unsavedBeforeNewRow_ = unsavedBefore;
    newRow_ = static_cast<int>(list_.size()) - 1;
}

void CardListModel::removeRecord(std::size_t index) {
    if (index >= list_.size()) return;
    // Removing the last card leaves the row count at 1, so it cannot be announced as a removed
    // row; clear() resets the model instead and leaves nothing unsaved.
    if (list_.size() == 1) {
        clear();
        return;
    }
    newRow_ = -1;
    beginRemoveRows({}, static_cast<int>(index), static_cast<int>(index));
    list_.erase(list_.begin() + static_cast<std::ptrdiff_t>(index));
    endRemoveRows();
    edited();
}

bool CardListModel::removeNewRow() {
    if (newRow_ < 0 || static_cast<std::size_t>(newRow_) >= list_.size()) return false;
    // Copied first and put back last, because removeRecord marks the list as edited. The edit
    // count is not turned back.
    const bool unsavedBefore = unsavedBeforeNewRow_;
    removeRecord(static_cast<std::size_t>(newRow_));
    // The list is what it was before the row was started.
    setUnsaved(unsavedBefore);
    return true;
}

void CardListModel::clear() {
    // An empty list has nothing to lose.
    loadList({});
}

void CardListModel::setAllFormats(int code) {
    bool changed = false;
    for (TInfoRow& r : list_) {
        // Choosing the format that all rows already have does not count as an edit, though the
        // rows are repainted.
        changed = changed || r.format != code;
        r.format = code;
    }
    if (list_.empty()) return;
    rowsChanged(0, static_cast<int>(list_.size()) - 1);
    if (changed) edited();
}

void CardListModel::sortByNumber(Qt::SortOrder order) {
    // The same cards in another order: nothing to save, and no row is new any more.
    newRow_ = -1;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    // Positions are sorted in place of records, which also yields the map from old rows to new.
    // Numbers 30, 10, 20 in ascending order give positions 1, 2, 0 and newRowOf 2, 0, 1.
    std::vector<std::size_t> positions(list_.size());
    for (std::size_t i = 0; i < positions.size(); ++i) positions[i] = i;
    const auto less = [&](std::size_t a, std::size_t b) {
        return list_[a].number < list_[b].number;
    };
    // Descending order swaps the arguments instead of reversing the result, so cards with equal
    // numbers keep their relative order both ways.
    if (order == Qt::AscendingOrder)
        std::stable_sort(positions.begin(), positions.end(), less);
    else
        std::stable_sort(positions.begin(), positions.end(),
                         [&](std::size_t a, std::size_t b) { return less(b, a); });
    CardList sorted;
    sorted.reserve(list_.size());
    std::vector<int> newRowOf(list_.size());
    for (std::size_t i = 0; i < positions.size(); ++i) {
        sorted.push_back(std::move(list_[positions[i]]));
        newRowOf[positions[i]] = static_cast<int>(i);
    }
    list_ = std::move(sorted);
    QModelIndexList after;
    for (const QModelIndex& i : before) {
        // An index on the blank row of an empty list has no record to follow and stays as it is.
        const bool moved = static_cast<std::size_t>(i.row()) < newRowOf.size();
        after << (moved ? index(newRowOf[static_cast<std::size_t>(i.row())], i.column()) : i);
    }
    // Lets the selection and current cell follow their cards; it has to come before layoutChanged.
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int CardListModel::findNumber(std::uint64_t number) const {
    const auto it = std::find_if(list_.begin(), list_.end(),
                                 [&](const TInfoRow& r) { return r.number == number; });
    return it == list_.end() ? -1 : static_cast<int>(it - list_.begin());
}

QModelIndex CardListModel::findText(const QString& text, const QModelIndex& from,
                                    bool forward) const {
    const long long cells = static_cast<long long>(list_.size()) * kCardColumns;
    if (text.isEmpty() || cells == 0) return {};
    // Cells are numbered row by row. Without a starting cell, -1 makes a forward search begin at
    // cell 0.
    const long long start =
        from.isValid() ? static_cast<long long>(from.row()) * kCardColumns + from.column() : -1;
    for (long long step = 1; step <= cells; ++step) {
        // The remainder of a negative number is negative in C++, hence the added cells: going back
        // from cell 0 of 16 gives -1, then 15, the last cell. The final step returns to the
        // starting cell, so a sole match there is found again.
        const long long cell = ((forward ? start + step : start - step) % cells + cells) % cells;
        const auto& record = list_[static_cast<std::size_t>(cell / kCardColumns)];
        const int column = static_cast<int>(cell % kCardColumns);
        if (QString::fromStdString(cardCell(record, column)).contains(text, Qt::CaseInsensitive))
            return index(static_cast<int>(cell / kCardColumns), column);
    }
    return {};
}

void CardListModel::rowsChanged(int first, int last) {
    emit dataChanged(index(first, 0), index(last, kCardColumns - 1));
}

}  // namespace zr::gui
