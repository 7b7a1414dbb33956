/*
 * Creates the editors of the card table and moves values between them and the model. A coded
 * column gets a combo box whose index is the stored code; the others get a line edit, guarded by
 * key filters and, for card numbers, by a validator. Each user change emits commitData(), which
 * leads the view to setModelData(); when the model changes, the view calls setEditorData(), which
 * must not disturb text being typed. Enter and Escape are caught in eventFilter() before the usual
 * delegate handling.
 */
#include "gui/cards/CardCellDelegate.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QValidator>

#include "core/app/ValueTables.h"
#include "core/cards/CardCells.h"
#include "core/cards/CardNumber.h"
#include "gui/cards/CardListModel.h"
#include "gui/widgets/KeyFilter.h"

namespace zr::gui {

using namespace cards;

namespace {

constexpr char32_t kBackspace = 8;

// Only ASCII digits count; digits of other scripts are refused.
bool isDigit(char32_t key) {
    return key >= '0' && key <= '9';
}

// A name's position in its table is the code the model stores, so reordering a table changes what
// the codes mean. An empty span tells createEditor() to make a text field.
std::span<const app::TextPair> valueTable(int column) {
    switch (column) {
        case kColStatus:
            return app::kStatusNames;
        case kColType:
            return app::kCardTypeNames;
        case kColFormat:
            return app::kFormatNames;
        case kColCategory:
            return app::kCategoryNames;
        case kColMode:
            return app::kModeNames;
        default:
            return {};
    }
}

// The format of a row's number: the Format cell's code, or the format a new card
// starts with when the row is the blank row of an empty list.
int rowFormat(const QPersistentModelIndex& formatCell) {
    const QVariant code =
        formatCell.isValid() ? formatCell.data(CardListModel::kCodeRole) : QVariant();
    return code.isValid() ? code.toInt() : TInfoRow{}.format;
}

// Refuses an edit of the number field that leaves a text no card number of the row's
// format reads as; an empty field is a number still to be typed.
class CardNumberValidator : public QValidator {
  public:
    // The index is persistent so that it follows its row when rows are inserted or removed while
    // the editor is open. The format is looked up at each check, so a changed Format cell counts
    // at once.
    CardNumberValidator(QPersistentModelIndex formatCell, QObject* parent)
        : QValidator(parent), formatCell_(std::move(formatCell)) {}

    // Invalid makes the line edit drop the change, whether typed or pasted. A lone "." is let
    // through because a dotted number may be typed starting from it.
    State validate(QString& input, int&) const override {
        if (input.isEmpty() || input == ".") return Intermediate;
        return tryParseCardNumber(input.toStdString(), rowFormat(formatCell_)) ? Acceptable
                                                                               : Invalid;
    }

  private:
    QPersistentModelIndex formatCell_;
};

}  // namespace

// The key is judged alone, without the text around it: 'A' passes in a hexadecimal row and is
// refused in a decimal one, while a second '.' passes in a dotted row and is left to
// CardNumberValidator.
bool cardNumberKeyAccepted(char32_t key, int format) {
    if (key == kBackspace || key < 32) return true;  // backspace and control codes (copy, paste)
    switch (format) {
        case kFormatDecimal:
            return isDigit(key);
        case kFormatHex:
            return isDigit(key) || (key >= 'A' && key <= 'F') || (key >= 'a' && key <= 'f');
        case kFormatDotted:
            return isDigit(key) || key == '.';
        default:
            return true;
    }
}

CardCellDelegate::CardCellDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QWidget* CardCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                        const QModelIndex& index) const {
    const int column = index.column();
    const auto table = valueTable(column);
    if (!table.empty()) {
        auto* combo = new QComboBox(parent);
        for (const auto& name : table) combo->addItem(QString::fromUtf8(name.text()));
        // createEditor() is const, but emitting the delegate's signals needs a non-const object.
        auto* self = const_cast<CardCellDelegate*>(this);
        // activated() comes only from a user's choice, so the setCurrentIndex() call in
        // setEditorData() does not write back to the model.
        connect(combo, &QComboBox::activated, self,
                [self, combo] { emit self->commitData(combo); });
        combo->installEventFilter(self);
        // Drop down on the click that opened the cell, not when the keyboard arrives.
        if (QApplication::mouseButtons() & Qt::LeftButton)
            QTimer::singleShot(0, combo, [combo] { combo->showPopup(); });
        return combo;
    }
    auto* field = new QLineEdit(parent);
    field->setFrame(false);
    const QAbstractItemModel* model = index.model();
    const QPersistentModelIndex format = model->index(index.row(), kColFormat);
    switch (column) {
        case kColName:
            KeyFilter::install(field, [](char32_t key) { return key != ';'; });
            break;
        case kColLimit:
            // Control codes pass, so that backspace and the clipboard keys keep working.
            KeyFilter::install(field, [](char32_t key) { return key < 32 || isDigit(key); });
            break;
        case kColNumber:
            KeyFilter::install(field, [format](char32_t key) {
                return cardNumberKeyAccepted(key, rowFormat(format));
            });
            field->setValidator(new CardNumberValidator(format, field));
            break;
        default:
            break;
    }
    auto* self = const_cast<CardCellDelegate*>(this);
    // textEdited() is not emitted by setText(), so the correction below does not call this handler
    // again. setText() also clears the modified flag, which lets setEditorData() refill the field
    // after a correction.
    connect(field, &QLineEdit::textEdited, self, [self, field, column](const QString& text) {
        // A limit above what the device holds shows as the highest it holds.
        if (column == kColLimit && text.toLongLong() > CardListModel::kMaxLimit)
            field->setText(QString::number(CardListModel::kMaxLimit));
        emit self->commitData(field);
    });
    field->installEventFilter(self);
    return field;
}

void CardCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        const QVariant code = index.data(CardListModel::kCodeRole);
        // Without a code the box shows no choice (-1), and setModelData() stores nothing for -1.
        // Opening and leaving such a cell therefore does not give it the first code of its table.
        combo->setCurrentIndex(code.isValid() ? code.toInt() : -1);
        return;
    }
    // Every keystroke is committed, and the model's change comes back here. Refilling a modified
    // field would replace the user's text with the model's form of it and move the cursor.
    auto* field = qobject_cast<QLineEdit*>(editor);
    // While the user types, the field keeps what was typed; the record follows it.
    if (field && !field->isModified()) field->setText(index.data(Qt::EditRole).toString());
}

void CardCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                    const QModelIndex& index) const {
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        if (combo->currentIndex() >= 0)
            model->setData(index, combo->currentIndex(), CardListModel::kCodeRole);
        return;
    }
    if (auto* field = qobject_cast<QLineEdit*>(editor))
        model->setData(index, field->text(), Qt::EditRole);
}

// With no onEnter set, or when onEscape is unset or returns false, the key goes on to the base
// class and its normal editor handling.
bool CardCellDelegate::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && onEnter) {
            auto* editor = qobject_cast<QWidget*>(watched);
            // The order matters: the text is committed while the editor still exists, the editor
            // is closed, and only then does onEnter() run, so it finds the value stored and no
            // cell open.
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            onEnter();
            return true;
        }
        if (key == Qt::Key_Escape && onEscape && onEscape()) return true;
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}

}  // namespace zr::gui
