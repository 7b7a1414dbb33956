/*
 * Shows a log in a window whose table, chart and totals all follow one set of filtered rows. A new
 * log and a change of either filter control both end in filterChanged(), which passes the
 * controls' values to the proxy, collects the rows left and works out the chart and the summary
 * from them. Opening a CSV goes through openCsv() to showLog(); saving writes the same rows that
 * shownEntries() gives. Errors go to showWarning and the save path comes from askSavePath, both
 * replaceable callables.
 */
#include "gui/logviewer/EventLogViewer.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QKeyEvent>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include "core/app/Language.h"
#include "core/config/TextFields.h"
#include "core/platform/AtomicFile.h"
#include "core/platform/Paths.h"
#include "core/eventlog/EventLogDays.h"
#include "gui/logviewer/EventLogChart.h"
#include "gui/logviewer/EventLogFilter.h"
#include "gui/logviewer/EventLogModel.h"
#include "gui/widgets/Named.h"
#include "gui/widgets/ScreenFit.h"

namespace zr::gui {

namespace {

QString chosen(const char* ru, const char* en) {
    return QString::fromUtf8(app::tr2(ru, en));
}

QString csvFilter() {
    return chosen("Таблица CSV (*.csv)", "CSV table (*.csv)");
}

}  // namespace

// The model and the filter are children of the window, which deletes them. The filter is built
// from *model_, so model_ must stay declared before filter_ in the class.
EventLogViewer::EventLogViewer(QWidget* parent)
    : QWidget(parent, Qt::Window),
      model_(new EventLogModel(this)),
      filter_(new EventLogFilter(*model_, this)) {
    setObjectName("EventLogViewer");
    setWindowTitle(chosen("Журнал событий", "Event log"));
    showWarning = errorBoxOver(this);
    askSavePath = [this](const QString& title, const QString& suggested) {
        return QFileDialog::getSaveFileName(this, title, suggested, csvFilter());
    };
    buildWindow();
    resize(1280, 700);
    keepOnScreen(this);
    // Needs the controls made by buildWindow(). With no log loaded yet it writes a summary of
    // zeros and disables the save button.
    filterChanged();
}

EventLogViewer::~EventLogViewer() = default;

// Most widgets are made without a parent; the splitter and the page layout hand them to the
// window, which then owns them.
void EventLogViewer::buildWindow() {
    ui.lbKind = named<QLabel>("lbKind", chosen("Записи:", "Records:"));
    ui.cbKind = named<QComboBox>("cbKind");
    // The order must stay that of EventLogFilter::Kind, since filterChanged() casts the item's
    // index to it: 0 all, 1 fuellings, 2 events.
    ui.cbKind->addItems(
        {chosen("Все", "All"), chosen("Заправки", "Fuellings"), chosen("События", "Events")});
    ui.lbKind->setBuddy(ui.cbKind);
    ui.lbCard = named<QLabel>("lbCard", chosen("Карта:", "Card:"));
    ui.edCard = named<QLineEdit>("edCard");
    ui.edCard->setPlaceholderText(chosen("Id водителя или заправщика", "Driver or fueller ID"));
    ui.edCard->setClearButtonEnabled(true);
    ui.edCard->setMinimumWidth(200);
    ui.lbCard->setBuddy(ui.edCard);
    ui.btOpenCsv = named<QPushButton>("btOpenCsv", chosen("Открыть CSV...", "Open CSV..."));
    ui.btSaveCsv = named<QPushButton>("btSaveCsv", chosen("Сохранить CSV...", "Save CSV..."));

    ui.tvLog = named<QTableView>("tvLog");
    ui.tvLog->setModel(filter_);
    ui.tvLog->setSortingEnabled(true);
    // Gives the first log a defined order, by entry number; later the user's clicks on the header
    // change it.
    ui.tvLog->sortByColumn(EventLogModel::kEntry, Qt::AscendingOrder);
    ui.tvLog->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui.tvLog->setAlternatingRowColors(true);
    ui.tvLog->setWordWrap(false);
    ui.tvLog->verticalHeader()->hide();
    // Row height follows the font, with 6 pixels to spare, instead of the style's default.
    ui.tvLog->verticalHeader()->setDefaultSectionSize(ui.tvLog->fontMetrics().height() + 6);
    ui.tvLog->horizontalHeader()->setStretchLastSection(true);
    ui.chLitres = new EventLogChart;
    ui.lbSummary = named<QLabel>("lbSummary");
    ui.lbSaved = named<QLabel>("lbSaved");
    ui.lbSaved->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* filters = new QHBoxLayout;
    filters->addWidget(ui.lbKind);
    filters->addWidget(ui.cbKind);
    filters->addSpacing(12);
    filters->addWidget(ui.lbCard);
    filters->addWidget(ui.edCard);
    filters->addStretch(1);
    filters->addWidget(ui.btOpenCsv);
    filters->addWidget(ui.btSaveCsv);

    auto* split = new QSplitter(Qt::Vertical);
    split->addWidget(ui.tvLog);
    split->addWidget(ui.chLitres);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    // Neither the table nor the chart can be dragged down to nothing.
    split->setChildrenCollapsible(false);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(8, 8, 8, 8);
    page->addLayout(filters);
    page->addWidget(split, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(ui.lbSummary);
    bottom->addStretch(1);
    bottom->addWidget(ui.lbSaved);
    page->addLayout(bottom);


    // Connected last: filling cbKind above moves its index from -1 to 0, and filterChanged() would
    // then run before edCard and the other controns it uses exist.
    connect(ui.cbKind, &QComboBox::currentIndexChanged, this, &EventLogViewer::filterChanged);
    connect(ui.edCard, &QLineEdit::textChanged, this, &EventLogViewer::filterChanged);
    connect(ui.btOpenCsv, &QPushButton::clicked, this, &EventLogViewer::openClick);
    connect(ui.btSaveCsv, &QPushButton::clicked, this, &EventLogViewer::saveClick);
}

// Replaces the log but leaves the filter controls and the sort order as they are, so the new
// records appear under the conditions already set.
void EventLogViewer::showLog(const eventlog::EventLogTable& table, const QString& source) {
    model_->setLog(table);
    setWindowTitle(chosen("Журнал событий", "Event log") + " - " + source);
    // Every column as wide as its texts, but the last, which takes the room left and
    // shows the rest of a long text in its tip.
    for (int c = 0; c < EventLogModel::kColumnCount - 1; ++c) ui.tvLog->resizeColumnToContents(c);
    // Replacing the model's rows refreshes the table by itself, but not the chart, the totals or
    // the save button.
    filterChanged();
}

// Walks the proxy's rows from top to bottom and copies the model's entry for each. The mapping
// matters: after sorting or filtering, row 0 of the table may be row 57 of the model, and entry()
// takes the model's number.
std::vector<eventlog::EventLogEntry> EventLogViewer::shownEntries() const {
    std::vector<eventlog::EventLogEntry> shown;
    shown.reserve(static_cast<std::size_t>(filter_->rowCount()));
    for (int row = 0; row < filter_->rowCount(); ++row)
        shown.push_back(model_->entry(filter_->mapToSource(filter_->index(row, 0)).row()));
    return shown;
}

void EventLogViewer::filterChanged() {
    // A combo box with nothing chosen has the index -1, which is taken as 0, all records.
    filter_->setKind(static_cast<EventLogFilter::Kind>(std::max(0, ui.cbKind->currentIndex())));
    filter_->setCardText(ui.edCard->text());
    // Collected after both conditions are set, otherwise the chart and the totals would show the
    // rows of the previous filter.
    const std::vector<eventlog::EventLogEntry> shown = shownEntries();
    const auto days = eventlog::litresPerDay(shown);
    ui.chLitres->showDays(days);
    // The days are summed in whole millilitres and turned into litres once at the end, so no
    // rounding adds up: 12345 becomes 12.345.
    std::int64_t millilitres = 0;
    int fuellings = 0;
    for (const auto& d : days) {
        millilitres += d.millilitres;
        fuellings += d.fuellings;
    }
    ui.lbSummary->setText(
        chosen("Записей: %1, заправок: %2, отпущено: %3 л",
               "Records: %1, fuellings: %2, dispensed: %3 L")
            .arg(shown.size())
            .arg(fuellings)
            .arg(QString::fromStdString(config::fixedText(millilitres * 0.001, 3))));
    ui.btSaveCsv->setEnabled(filter_->rowCount() > 0);
}

// The log on screen is replaced only after the file has been both read and parsed; either failure
// leaves the old one in place.
bool EventLogViewer::openCsv(const QString& path) {
    std::string bytes;
    if (!platform::readWholeFile(platform::pathFromUtf8(path.toStdString()), bytes)) {
        showWarning(windowTitle(),
                    chosen("Не удалось открыть файл \"%1\"", "Cannot open file \"%1\"").arg(path));
        return false;
    }
    std::string error;
    const auto table = eventlog::readEventLogCsv(bytes, error);
    if (!table) {
        // Both values go into a single arg() call, so a percent sign with a digit in the path is
        // not taken for a place to fill.
        showWarning(windowTitle(), chosen("Файл \"%1\" не является журналом: %2",
                                          "File \"%1\" is not an event log: %2")
                                       .arg(path, QString::fromStdString(error)));
        return false;
    }
    showLog(*table, QFileInfo(path).fileName());
    return true;
}

bool EventLogViewer::saveCsv(const QString& path) {
    // The rows are a selection, but the format is that of the whole log, so the file is written
    // the way the full log would be.
    const std::vector<eventlog::EventLogEntry> shown = shownEntries();
    std::string error;
    if (platform::writeFileAtomically(platform::pathFromUtf8(path.toStdString()),
                                      eventlog::writeEventLogCsv(shown, model_->log().format),
                                      &error)) {
        // The first arg() fills %1 wherever it stands in the text, so the count comes first. The
        // path goes in last, and a "%1" inside it stays as it is.
        ui.lbSaved->setText(chosen("Сохранено в %2, записей - %1", "Saved to %2, records: %1")
                                .arg(shown.size())
                                .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())));
        return true;
    }
    showWarning(windowTitle(),
                chosen("Не удалось записать файл \"%1\": %2", "Cannot write file \"%1\": %2")
                    .arg(path, QString::fromStdString(error)));
    return false;
}

void EventLogViewer::keyPressEvent(QKeyEvent* event) {
    // Closes like a dialog: no control of the window takes Escape for itself.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void EventLogViewer::openClick() {
    const QString path = QFileDialog::getOpenFileName(this, chosen("Открыть журнал", "Open log"),
                                                      QString(), csvFilter());
    // A cancelled dialog gives an empty path. The result of openCsv() is not needed here, as it
    // has already told the user of a failure.
    if (!path.isEmpty()) openCsv(path);
}

void EventLogViewer::saveClick() {
    // What is saved is what is shown: a filtered table says so before the file is chosen.
    const int shown = filter_->rowCount();
    // Rows of the model, before any filter: with 40 of 120 shown, the dialog is titled "Save the
    // records shown (40 of 120)".
    const int all = model_->rowCount();
    const QString title =
        shown == all ? chosen("Сохранить журнал", "Save log")
                     : chosen("Сохранить показанные записи (%1 из %2)",
                              "Save the records shown (%1 of %2)")
                           .arg(shown)
                           .arg(all);
    const QString path = askSavePath(title, "LogList.csv");
    if (!path.isEmpty()) saveCsv(path);
}

}  // namespace zr::gui
