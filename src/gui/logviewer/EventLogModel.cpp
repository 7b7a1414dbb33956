/*
 * Turns the stored log table into cells. data() finds the entry of a row and hands it to text()
 * for what is shown or to sortValue() for what is compared, so a column can look one way and sort
 * another. setLog() is the one place that changes the table, and headerData() captions the columns
 * in the language that tr2 picks.
 */
#include "gui/logviewer/EventLogModel.h"

#include "core/app/Language.h"
#include "core/config/TextFields.h"

namespace zr::gui {

using eventlog::EventLogEntry;

namespace {

QString chosen(const char* ru, const char* en) {
    return QString::fromUtf8(app::tr2(ru, en));
}

QString degreesText(std::uint32_t raw) {
    return QString::fromStdString(config::fixedText(eventlog::degrees(raw), 5));
}

}  // namespace

void EventLogModel::setLog(const eventlog::EventLogTable& table) {
    // The table is replaced between the two reset calls, so attached proxies and views drop their
    // old row indexes and ask for the rows anew.
    beginResetModel();
    table_ = table;
    endResetModel();
}

QString EventLogModel::idText(std::uint64_t id) const {
    return QString::number(static_cast<qulonglong>(id), table_.format.hexIds ? 16 : 10);
}

int EventLogModel::rowCount(const QModelIndex& parent) const {
    // A valid parent would be a cell, and cells have no children: the table is flat.
    return parent.isValid() ? 0 : static_cast<int>(table_.entries.size());
}

int EventLogModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant EventLogModel::data(const QModelIndex& index, int role) const {
    // entry() indexes the vector without a check, so a row past the end has to be stopped here. An
    // unknown column needs no test: the switches below answer it with an empty value.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const EventLogEntry& e = entry(index.row());
    switch (role) {
        case Qt::DisplayRole:
            return text(e, index.column());
        case Qt::ToolTipRole:
            // The details fill the last column, where a long text may be cut off; the tip repeats
            // it whole.
            return index.column() == kDetails ? text(e, index.column()) : QVariant();
        case Qt::UserRole:
            return sortValue(e, index.column());
        case Qt::TextAlignmentRole: {
            const int c = index.column();
            const bool number = c == kEntry || c == kLitres || c == kDriverId || c == kFuellerId;
            return QVariant::fromValue(Qt::AlignVCenter |
                                       (number ? Qt::AlignRight : Qt::AlignLeft));
        }
        default:
            return {};
    }
}

QVariant EventLogModel::text(const EventLogEntry& e, int column) const {
    const eventlog::EventLogRecord& r = e.record;
    // Names appear only for fuellings, and only in a log whose format has the surname mode;
    // elsewhere the two name cells stay blank.
    const bool names = !r.event && table_.format.surnameMode;
    switch (column) {
        case kEntry:
            return e.entry;
        case kTime:
            return QString::fromStdString(eventlog::eventLogTimeText(r.time));
        case kKind:
            return r.event ? chosen("Событие", "Event") : chosen("Заправка", "Fuelling");
        case kDetails:
            // The parameter is shown as a signed 32-bit number, so a value with the top bit set
            // reads as negative.
            if (!r.event)
                return chosen("T = %1 с, статус %2", "T = %1 s, status %2")
                    .arg(static_cast<std::int32_t>(r.parameter))
                    .arg(r.status);
            // An event without a description still gets a text: its bare code, such as "code 17".
            if (const auto text = eventlog::eventDescription(r, table_.format))
                return QString::fromStdString(*text);
            return chosen("код %1", "code %1").arg(r.eventCode);
        case kLitres:
            return r.event ? QVariant() : QString::fromStdString(config::fixedText(r.litres(), 3));
        case kDriverId:
            return r.event ? QVariant() : idText(r.driverId);
        case kFuellerId:
            return r.event ? QVariant() : idText(r.fuellerId);
        case kDriverName:
            return names ? QString::fromStdString(driverNameOf(r)) : QVariant();
        case kFuellerName:
            return names ? QString::fromStdString(fuellerNameOf(r)) : QVariant();
        case kPosition:
            // 0, 0 is no position: a record made without one.
            if (r.latitude == 0 && r.longitude == 0) return {};
            return degreesText(r.latitude) + ", " + degreesText(r.longitude);
        default:
            return {};
    }
}

// Gives every row of a column the same type, so that the proxy compares like with like: 9 litres
// sort before 10, which as texts would come the other way round. Events have no litres or cards
// and count as 0, below any fuelling with a positive value.
QVariant EventLogModel::sortValue(const EventLogEntry& e, int column) const {
    const eventlog::EventLogRecord& r = e.record;
    switch (column) {
        case kEntry:
            return e.entry;
        case kTime:
            return static_cast<qlonglong>(r.time);
        case kLitres:
            return r.event ? 0.0 : r.litres();
        case kDriverId:
            return static_cast<qulonglong>(r.event ? 0 : r.driverId);
        case kFuellerId:
            return static_cast<qulonglong>(r.event ? 0 : r.fuellerId);
        case kPosition:
            // Latitude fills the upper 32 bits, so it decides first and longitude only breaks
            // ties: raw 2 and 5 give 8589934597, above every pair with latitude 1. A record
            // without a position gives 0 and comes first in ascending order.
            return (static_cast<qulonglong>(r.latitude) << 32) | r.longitude;
        default: {
            // The other columns sort by the text shown; a blank cell becomes an empty string, so
            // it still compares as text.
            const QVariant shown = text(e, column);
            return shown.isValid() ? shown.toString() : QString();
        }
    }
}

QVariant EventLogModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Captions exist for columns only; row headers and the other roles get an empty value.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case kEntry:
            return chosen("Запись", "Entry");
        case kTime:
            return chosen("Время, GMT", "Time, GMT");
        case kKind:
            return chosen("Вид", "Kind");
        case kDetails:
            return chosen("Описание", "Details");
        case kLitres:
            return chosen("Отпущено, л", "Fuel, L");
        case kDriverId:
            return chosen("Id водителя", "Driver ID");
        case kFuellerId:
            return chosen("Id заправщика", "Fueller ID");
        case kDriverName:
            return chosen("Водитель", "Driver");
        case kFuellerName:
            return chosen("Заправщик", "Fueller");
        case kPosition:
            return chosen("Широта, долгота", "Latitude, longitude");
        default:
            return {};
    }
}

}  // namespace zr::gui
