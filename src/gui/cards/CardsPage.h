#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace zr::gui {

class CardListModel;
class CardTableView;

// The controls of the card list page, by the names the card list code uses.
struct CardsPageUi {
    CardTableView* Family;  // the card table: 8 columns over the card list
    // The table's search footer: a text, searched for in every cell after or before the
    // current one.
    QLineEdit* FamilyFindText;
    QPushButton* FamilyFindNext;  // "Вперед"
    QPushButton* FamilyFindPrev;  // "Назад"
    QPushButton* btDel;
    QPushButton* Button2;
    QPushButton* bReadCards;
    QPushButton* btSaveCards;
    QCheckBox* cbWhithFamily;
    QCheckBox* cbCheckReadCards;
    QCheckBox* cbOld;
    QLabel* lbTimeCreateListCards;
    QPushButton* Button1;  // "<<": selected new cards into the list
    QLabel* Label11;
    QListWidget* lbReadingCard;
    QPushButton* DelButton2;
};

// Page "TabSheet2": the card table and the list of newly read cards.
class CardsPage : public QWidget {
    Q_OBJECT
  public:
    explicit CardsPage(QWidget* parent = nullptr);
    CardsPageUi ui;
    // The card list the table shows.
    CardListModel* cardList;

    // Widens the columns so that every title shows whole; the name column takes the rest.
    void fitColumnsToTitles();
    // The card list and the table emptied to their blank row, the new cards gone.
    void clearCardList();
    // The device's new cards gone; the card list, the user's work, stays.
    void clearNewCards();
};

}  // namespace zr::gui
