/*
 * Creates the page's controls under fixed object names and arranges them in a grid of three
 * columns and six rows. The card table shares the top three rows with the copy button and the new
 * cards; the search, the buttons and the options follow below. The constructor fills ui first and
 * lays out afterwards, and the layouts make the widgets children of the page. The clearing methods
 * then work through the same pointers.
 */
#include "gui/cards/CardsPage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>

#include "gui/cards/CardListModel.h"
#include "gui/cards/CardTableView.h"
#include "gui/widgets/Named.h"

namespace zr::gui {

CardsPage::CardsPage(QWidget* parent) : QWidget(parent) {
    setObjectName("TabSheet2");
    cardList = new CardListModel(this);
    ui.Family = named<CardTableView>("Family");
    ui.Family->setCardModel(cardList);
    ui.Family->setMinimumHeight(240);
    ui.FamilyFindText = named<QLineEdit>("FamilyFindText");
    ui.FamilyFindText->setClearButtonEnabled(true);
    ui.FamilyFindNext = named<QPushButton>("FamilyFindNext");
    ui.FamilyFindPrev = named<QPushButton>("FamilyFindPrev");
    ui.btDel = named<QPushButton>("btDel");
    ui.Button2 = named<QPushButton>("Button2");
    ui.bReadCards = named<QPushButton>("bReadCards");
    ui.btSaveCards = named<QPushButton>("btSaveCards");
    ui.cbWhithFamily = named<QCheckBox>("cbWhithFamily");
    ui.cbCheckReadCards = named<QCheckBox>("cbCheckReadCards");
    ui.cbOld = named<QCheckBox>("cbOld");
    // Hidden explicitly, it stays hidden when the page is shown and takes no room in the options
    // row.
    ui.cbOld->hide();
    ui.lbTimeCreateListCards = named<QLabel>("lbTimeCreateListCards");
    ui.Button1 = named<QPushButton>("Button1");
    ui.Label11 = named<QLabel>("Label11");
    ui.lbReadingCard = named<QListWidget>("lbReadingCard");
    ui.lbReadingCard->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Room for a card number of 16 hexadecimal digits (longer ones scroll); the table
    // takes the rest.
    ui.lbReadingCard->setFixedWidth(
        std::max(120, ui.lbReadingCard->fontMetrics().horizontalAdvance("0000000000000000") + 24));
    ui.DelButton2 = named<QPushButton>("DelButton2");

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 8, 8, 8);
    // Spans rows 0 to 2, the height of the label, list and delete button on the right.
    grid->addWidget(ui.Family, 0, 0, 3, 1);

    // Equal stretches above and below keep the button halfway down the table.
    auto* copy = new QVBoxLayout;
    copy->addStretch();
    copy->addWidget(ui.Button1);
    copy->addStretch();
    grid->addLayout(copy, 0, 1, 3, 1);

    grid->addWidget(ui.Label11, 0, 2);
    grid->addWidget(ui.lbReadingCard, 1, 2);
    grid->addWidget(ui.DelButton2, 2, 2, Qt::AlignLeft);

    auto* find = new QHBoxLayout;
    find->addWidget(ui.FamilyFindText, 1);
    find->addWidget(ui.FamilyFindNext);
    find->addWidget(ui.FamilyFindPrev);
    grid->addLayout(find, 3, 0);

    auto* buttons = new QHBoxLayout;
    for (auto* b : {ui.btDel, ui.Button2, ui.bReadCards, ui.btSaveCards}) buttons->addWidget(b);
    buttons->addStretch();
    grid->addLayout(buttons, 4, 0, 1, 3);

    auto* options = new QHBoxLayout;
    options->addWidget(ui.cbWhithFamily);
    options->addWidget(ui.cbCheckReadCards);
    options->addWidget(ui.cbOld);
    options->addSpacing(12);
    options->addWidget(ui.lbTimeCreateListCards, 1);
    grid->addLayout(options, 5, 0, 1, 3);
    // Spare width goes to the table's column and spare height to the row of the new card list,
    // which the table spans too.
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(1, 1);
}

void CardsPage::fitColumnsToTitles() { ui.Family->fitColumns(); }

void CardsPage::clearCardList() {
    // The editor is closed while its row still exists; clearing first would pull the row from
    // under it.
    ui.Family->finishEditing();
    cardList->clear();
    ui.lbReadingCard->clear();
}

// Leaves an open cell editor alone, as the table's rows do not change here.
void CardsPage::clearNewCards() { ui.lbReadingCard->clear(); }

}  // namespace zr::gui
