#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace zr::gui {

// The controls of the card list page, by the names the card list code uses.
struct CardsPageUi {
    QTableWidget* Family;         // the card table: one title row, 8 columns
    QTableWidget* Family_export;  // hidden work table of the server-software list file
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

    // Widens the columns so that every title shows whole; the name column takes the rest.
    void fitColumnsToTitles();

    static constexpr int kColumns = 8;
};

}  // namespace zr::gui
