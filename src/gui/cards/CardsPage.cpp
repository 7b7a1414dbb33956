#include "gui/cards/CardsPage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>

#include "gui/widgets/Named.h"

namespace zr::gui {

namespace {

QTableWidget* makeCardTable(const char* name) {
    auto* table = named<QTableWidget>(name, 1, CardsPage::kColumns);
    for (int c = 0; c < CardsPage::kColumns; ++c)
        table->setHorizontalHeaderItem(c, new QTableWidgetItem);
    table->verticalHeader()->hide();  // no fixed column
    table->verticalHeader()->setDefaultSectionSize(24);
    table->horizontalHeader()->setMinimumSectionSize(60);
    table->horizontalHeader()->setDefaultSectionSize(60);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return table;
}

}  // namespace

CardsPage::CardsPage(QWidget* parent) : QWidget(parent) {
    setObjectName("TabSheet2");
    ui.Family = makeCardTable("Family");
    ui.Family->setFixedWidth(560);
    ui.Family->setMinimumHeight(240);
    ui.Family_export = makeCardTable("Family_export");
    ui.Family_export->hide();
    ui.btDel = named<QPushButton>("btDel");
    ui.Button2 = named<QPushButton>("Button2");
    ui.bReadCards = named<QPushButton>("bReadCards");
    ui.btSaveCards = named<QPushButton>("btSaveCards");
    ui.cbWhithFamily = named<QCheckBox>("cbWhithFamily");
    ui.cbCheckReadCards = named<QCheckBox>("cbCheckReadCards");
    ui.cbOld = named<QCheckBox>("cbOld");
    ui.cbOld->hide();
    ui.lbTimeCreateListCards = named<QLabel>("lbTimeCreateListCards");
    ui.Button1 = named<QPushButton>("Button1");
    ui.Label11 = named<QLabel>("Label11");
    ui.lbReadingCard = named<QListWidget>("lbReadingCard");
    ui.lbReadingCard->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ui.DelButton2 = named<QPushButton>("DelButton2");

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->addWidget(ui.Family, 0, 0, 3, 1);
    grid->addWidget(ui.Family_export, 0, 0, 3, 1);

    auto* copy = new QVBoxLayout;
    copy->addStretch();
    copy->addWidget(ui.Button1);
    copy->addStretch();
    grid->addLayout(copy, 0, 1, 3, 1);

    grid->addWidget(ui.Label11, 0, 2);
    grid->addWidget(ui.lbReadingCard, 1, 2);
    grid->addWidget(ui.DelButton2, 2, 2, Qt::AlignLeft);

    auto* buttons = new QHBoxLayout;
    for (auto* b : {ui.btDel, ui.Button2, ui.bReadCards, ui.btSaveCards}) buttons->addWidget(b);
    buttons->addStretch();
    grid->addLayout(buttons, 3, 0, 1, 3);

    auto* options = new QHBoxLayout;
    options->addWidget(ui.cbWhithFamily);
    options->addWidget(ui.cbCheckReadCards);
    options->addWidget(ui.cbOld);
    options->addSpacing(12);
    options->addWidget(ui.lbTimeCreateListCards, 1);
    grid->addLayout(options, 4, 0, 1, 3);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(1, 1);
}

void CardsPage::fitColumnsToTitles() {
    constexpr int kNameColumn = 2;
    QTableWidget* table = ui.Family;
    const QFontMetrics metrics(table->horizontalHeader()->font());
    int used = 0;
    for (int c = 0; c < kColumns; ++c) {
        if (c == kNameColumn) continue;
        const QString title = table->horizontalHeaderItem(c)->text();
        const int width = qMax(60, metrics.horizontalAdvance(title) + 12);
        table->setColumnWidth(c, width);
        used += width;
    }
    // The table has a fixed width and an ever-present vertical scroll bar.
    const int room =
        table->width() - table->verticalScrollBar()->sizeHint().width() - 2 * table->frameWidth();
    const QString name = table->horizontalHeaderItem(kNameColumn)->text();
    table->setColumnWidth(kNameColumn, qMax(metrics.horizontalAdvance(name) + 12, room - used));
}

}  // namespace zr::gui
