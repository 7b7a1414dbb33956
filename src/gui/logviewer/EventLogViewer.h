#pragma once

#include <QWidget>
#include <functional>
#include <vector>

#include "core/eventlog/EventLogCsv.h"
#include "gui/widgets/WarningBox.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace zr::gui {

class EventLogChart;
class EventLogFilter;
class EventLogModel;

struct EventLogViewerUi {
    QLabel* lbKind;
    QComboBox* cbKind;  // all records, fuellings, events
    QLabel* lbCard;
    QLineEdit* edCard;  // part of a driver's or fueller's card ID
    QPushButton* btOpenCsv;
    QPushButton* btSaveCsv;
    QTableView* tvLog;
    EventLogChart* chLitres;
    QLabel* lbSummary;  // records shown, fuellings, litres
    QLabel* lbSaved;    // where the last CSV went
};

// The log viewer: the records of a downloaded log (or of a CSV file saved from one) in a
// sortable table, filtered by kind and by card ID, with a bar chart of the litres
// dispensed per day for the rows shown. Saves the rows shown as CSV and opens such
// files. Escape closes it.
class EventLogViewer : public QWidget {
    Q_OBJECT
  public:
    explicit EventLogViewer(QWidget* parent = nullptr);
    ~EventLogViewer() override;

    // `source` names where the records came from, for the window title.
    void showLog(const eventlog::EventLogTable& table, const QString& source);
    // Each reports a failure in a warning box and returns false. saveCsv writes the rows
    // shown, in the order shown, and says where they went.
    bool openCsv(const QString& path);
    bool saveCsv(const QString& path);
    // The rows shown: the filters applied, in the table's order.
    std::vector<eventlog::EventLogEntry> shownEntries() const;

    // The save dialog: the file chosen, or empty; tests put their own answer here.
    std::function<QString(const QString& title, const QString& suggested)> askSavePath;

    EventLogModel& model() { return *model_; }
    EventLogFilter& filter() { return *filter_; }
    EventLogViewerUi ui;
    ShowWarning showWarning;

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void buildWindow();
    void filterChanged();
    void openClick();
    void saveClick();

    EventLogModel* model_;
    EventLogFilter* filter_;
};

}  // namespace zr::gui
