#pragma once

#include <QTableView>
#include <functional>

namespace zr::gui {

class CardCellDelegate;
class CardListModel;

// The card table "Family" over the card list model. Cells open their editor as soon as
// they become current. Only the Card number title sorts (each click turns the order),
// and only the Format title edits: it drops down the three format names, and the one
// chosen goes to every row. A click into the cells puts the Format title back.
class CardTableView : public QTableView {
    Q_OBJECT
  public:
    explicit CardTableView(QWidget* parent = nullptr);

    void setCardModel(CardListModel* model);
    CardListModel* cardModel() const { return model_; }

    // The Format title's drop-down, as a click on the title shows it (for tests: nullptr
    // unless shown).
    void chooseFormatForAll(int code);
    // Widens the columns so that every title and value name shows whole; the name column
    // takes the rest.
    void fitColumns();
    // Stores and closes the editor that is open.
    void finishEditing();
    // Closes the editor that is open without storing what it holds.
    void discardEditing();

    // Escape in the table, with or without an open editor: true when it was taken (a new
    // row given up), else the key does what it does in any table.
    std::function<bool()> onEscape;

  signals:
    // Enter in the table, with or without an open editor.
    void enterPressed();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void titleClicked(int column);
    void restoreFormatTitle();

    CardListModel* model_ = nullptr;
    CardCellDelegate* delegate_;
    Qt::SortOrder order_ = Qt::DescendingOrder;
};

}  // namespace zr::gui
