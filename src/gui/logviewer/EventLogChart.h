#pragma once

#include <QChartView>
#include <vector>

#include "core/eventlog/EventLogDays.h"

QT_BEGIN_NAMESPACE
class QBarSet;
QT_END_NAMESPACE

namespace zr::gui {

// The bar chart of litres dispensed per day under the log's table.
class EventLogChart : public QChartView {
    Q_OBJECT
  public:
    explicit EventLogChart(QWidget* parent = nullptr);

    void showDays(const std::vector<eventlog::DayLitres>& days);
    // What the chart shows now: the day captions and their litres, for tests to read.
    QStringList dayTexts() const;
    QList<qreal> litres() const;

  private:
    QBarSet* bars_ = nullptr;
    QStringList days_;
};

}  // namespace zr::gui
