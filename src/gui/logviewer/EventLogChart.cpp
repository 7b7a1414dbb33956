/*
 * Draws litres per day as a bar chart with a value label on each bar. showDays discards the
 * previous series and axes and builds new ones, and the constructor calls it with no days so that
 * bars_ is valid from the start. The two reading methods return what the last call stored, in the
 * same order.
 */
#include "gui/logviewer/EventLogChart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QValueAxis>

#include "core/app/Language.h"

namespace zr::gui {

namespace {
QString chosen(const char* ru, const char* en) {
    return QString::fromUtf8(app::tr2(ru, en));
}
}  // namespace

EventLogChart::EventLogChart(QWidget* parent) : QChartView(parent) {
    setObjectName("chLitres");
    setRenderHint(QPainter::Antialiasing);
    setMinimumHeight(180);
    chart()->setTitle(chosen("Отпущено топлива по дням, л", "Fuel dispensed per day, L"));
    chart()->legend()->hide();
    chart()->setMargins(QMargins(4, 4, 4, 4));
    showDays({});
}

void EventLogChart::showDays(const std::vector<eventlog::DayLitres>& days) {
    QChart* c = chart();
    // Deletes the series together with its bar set, so bars_ must not be used from here until it
    // is assigned again below.
    c->removeAllSeries();
    for (QAbstractAxis* axis : c->axes()) {
        c->removeAxis(axis);
        // removeAxis hands ownership back to the caller, so without the delete each refresh would
        // leak two axes.
        delete axis;
    }
    days_.clear();
    bars_ = new QBarSet(chosen("Литры", "Litres"));
    // The labels stand above the bars, on the chart's background.
    bars_->setLabelColor(palette().color(QPalette::WindowText));
    qreal most = 0;
    for (const auto& d : days) {
        days_ << QString::fromStdString(d.dateText());
        *bars_ << d.litres();
        most = std::max(most, d.litres());
    }
    auto* series = new QBarSeries;
    series->append(bars_);
    series->setLabelsVisible(true);
    series->setLabelsFormat("@value");
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    c->addSeries(series);

    auto* x = new QBarCategoryAxis;
    // QBarCategoryAxis skips duplicate categories, so each day should come once; otherwise later
    // captions would no longer match their bars.
    x->append(days_);
    c->addAxis(x, Qt::AlignBottom);
    // attachAxis works only when the series and the axis are both in the chart already, hence the
    // order of the calls.
    series->attachAxis(x);
    auto* y = new QValueAxis;
    // Room above the highest bar for its label.
    y->setRange(0, most > 0 ? most * 1.15 : 1);
    // May change the range and the tick count to get round steps: a highest day of 200 first gives
    // a top of about 230. With no litres at all the range starts as 0 to 1, since an empty range
    // cannot be drawn.
    y->applyNiceNumbers();
    y->setLabelFormat("%.0f");
    c->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
}

QStringList EventLogChart::dayTexts() const {
    return days_;
}

QList<qreal> EventLogChart::litres() const {
    QList<qreal> out;
    for (int i = 0; i < bars_->count(); ++i) out << bars_->at(i);
    return out;
}

}  // namespace zr::gui
