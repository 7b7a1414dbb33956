#include "gui/cards/CardListModel.h"

#include <algorithm>

#include "core/cards/CardCells.h"
#include "core/cards/CardNumber.h"

namespace zr::gui {

using namespace cards;

namespace {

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

}  // namespace

CardListModel::CardListModel(QObject* parent) : QAbstractTableModel(parent) {
    for (const auto& title : cardColumnTitles()) titles_ << QString::fromStdString(title);
    // A record changed, added or removed is an edit; a list put in whole is not (its
    // caller knows where it came from), nor is a new order.
    const auto edited = [this] { ++edits_; };
    connect(this, &QAbstractItemModel::dataChanged, this, edited);
    connect(this, &QAbstractItemModel::rowsInserted, this, edited);
    connect(this, &QAbstractItemModel::rowsRemoved, this, edited);
}

int CardListModel::rowCount(const QModelIndex& parent) const {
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
    // Nothing is stored while the list is empty: the blank row only shows where the
    // first card will go.
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= list_.size()) return false;
    TInfoRow& r = list_[static_cast<std::size_t>(index.row())];
    const int column = index.column();
    if (role == kCodeRole) {
        int* field = codeField(r, column);
        if (!field) return false;
        *field = value.toInt();
        // A new format reprints the number; the number itself stays.
        emit dataChanged(this->index(index.row(), kColNumber),
                         this->index(index.row(), kColFormat));
        emit dataChanged(index, index);
        return true;
    }
    if (role != Qt::EditRole) return false;
    const std::string text = value.toString().toStdString();
    switch (column) {
        case kColName:
            r.name = text;
            break;
        case kColNumber:
            r.number = parseCardNumber(text, r.format);
            break;
        case kColLimit: {
            // The table keeps a limit the device can hold.
            const auto v = static_cast<std::int64_t>(readDecimal(text));
            r.limit = static_cast<int>(std::clamp<std::int64_t>(v, 0, kMaxLimit));
            break;
        }
        default:
            return false;
    }
    emit dataChanged(index, index);
    return true;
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

void CardListModel::replaceList(CardList list) {
    beginResetModel();
    list_ = std::move(list);
    if (list_.size() > kMaxCards) list_.resize(kMaxCards);
    endResetModel();
}

std::size_t CardListModel::append(const CardList& records) {
    const std::size_t room = kMaxCards - std::min(kMaxCards, list_.size());
    const std::size_t n = std::min(room, records.size());
    if (n == 0) return 0;
    const int first = static_cast<int>(list_.size());
    const int last = first + static_cast<int>(n) - 1;
    // The blank row of an empty list becomes the first record.
    const bool blankRowTaken = list_.empty();
    if (!blankRowTaken || n > 1) beginInsertRows({}, blankRowTaken ? 1 : first, last);
    list_.insert(list_.end(), records.begin(), records.begin() + static_cast<std::ptrdiff_t>(n));
    if (!blankRowTaken || n > 1) endInsertRows();
    if (blankRowTaken) rowsChanged(0, 0);
    return n;
}

void CardListModel::appendDefault() {
    append({TInfoRow{}});
}

void CardListModel::removeRecord(std::size_t index) {
    if (index >= list_.size()) return;
    if (list_.size() == 1) {
        clear();
        return;
    }
    beginRemoveRows({}, static_cast<int>(index), static_cast<int>(index));
    list_.erase(list_.begin() + static_cast<std::ptrdiff_t>(index));
    endRemoveRows();
}

void CardListModel::clear() {
    const bool emptied = !list_.empty();
    replaceList({});
    if (emptied) ++edits_;
}

void CardListModel::setAllFormats(int code) {
    for (TInfoRow& r : list_) r.format = code;
    if (!list_.empty()) rowsChanged(0, static_cast<int>(list_.size()) - 1);
}

void CardListModel::sortByNumber(Qt::SortOrder order) {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<std::size_t> positions(list_.size());
    for (std::size_t i = 0; i < positions.size(); ++i) positions[i] = i;
    const auto less = [&](std::size_t a, std::size_t b) {
        return list_[a].number < list_[b].number;
    };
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
        const bool moved = static_cast<std::size_t>(i.row()) < newRowOf.size();
        after << (moved ? index(newRowOf[static_cast<std::size_t>(i.row())], i.column()) : i);
    }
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
    const long long start =
        from.isValid() ? static_cast<long long>(from.row()) * kCardColumns + from.column() : -1;
    for (long long step = 1; step <= cells; ++step) {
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
