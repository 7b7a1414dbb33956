#pragma once

#include <QStyledItemDelegate>
#include <functional>

namespace zr::gui {

// The editors of the card table's cells: a drop-down list of its value names for a coded
// column (dropped down by the click that opens it), a text field elsewhere. Text fields
// store every change at once and drop the keys their column refuses: ";" in names,
// anything but digits in limits, and in card numbers what the row's format cannot hold,
// or a key that would leave no number of that format ("001.99999"). Enter ends the edit
// and goes to the table's Enter rule; Escape goes to `onEscape` first, which says
// whether it took the key.
class CardCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    explicit CardCellDelegate(QObject* parent = nullptr);

    std::function<void()> onEnter;
    std::function<bool()> onEscape;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Whether a key may be typed into the card number of a row in `format` (0 decimal,
// 1 hexadecimal, 2 dotted; any other value accepts every key).
bool cardNumberKeyAccepted(char32_t key, int format);

}  // namespace zr::gui
