/*
 * Carries out the card list page's commands: buttons, keys and the search each end in a change to
 * the list model or a move of the table's current cell. Before code here adds or removes rows it
 * closes the open cell editor, through finishEditing or discardEditing. Signals from the device
 * controller keep two things current: the device state, which the file and transfer helpers are
 * given, and the new cards, which copying looks up by line number. focusCell is the common last
 * step of the commands that move the user to a row.
 */
#include "gui/cards/CardsController.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

#include "core/app/Language.h"
#include "core/cards/CardCells.h"
#include "core/cards/CardNumber.h"
#include "core/config/ConnectionGuard.h"
#include "core/link/DeviceType.h"
#include "core/session/SessionEvents.h"
#include "gui/app/DeviceController.h"
#include "gui/app/TForm1.h"
#include "gui/cards/CardFileMenu.h"
#include "gui/cards/CardListModel.h"
#include "gui/cards/CardTableView.h"
#include "gui/cards/CardTransferControl.h"
#include "gui/cards/CardsPage.h"

namespace zr::gui {

using namespace cards;
using app::tr2;

namespace {

// The format must keep exactly one %d in both languages to match the int passed. snprintf cuts a
// text that would not fit the buffer instead of running past it.
std::string cardsExceedText() {
    char text[96];
    std::snprintf(text, sizeof text, tr2("Число карт больше %d", "Number of cards exceeds %d"),
                  static_cast<int>(kMaxCards));
    return text;
}

}  // namespace

// The type code is set before the two helpers are built, since both are handed device_. Until a
// device connects or another family is chosen, it follows the rbVRFC button.
CardsController::CardsController(TForm1& form, ProtectionController& protection)
    : QObject(&form), form_(form), model_(*form.cardsPage->cardList) {
    device_.typeCode = form.bar.rbVRFC->isChecked() ? link::kTypeDoze : link::kTypeVaza;
    files_ = new CardFileMenu(form, model_, device_, this);
    transfer_ = new CardTransferControl(form, model_, device_, protection, this);
    // Opening a file over unsaved edits asks as a read from the device does.
    files_->askYesNo = [this](const QString& caption, const QString& question) {
        // Looked up at each question instead of copied, so a function assigned to the transfer
        // later serves files too. With none assigned the answer is false, and the unsaved edits
        // are not given up.
        return transfer_->askYesNo && transfer_->askYesNo(caption, question);
    };

    const CardsPageUi& ui = form.cardsPage->ui;
    connect(ui.Family, &CardTableView::enterPressed, this, &CardsController::enterKey);
    ui.Family->onEscape = [this] { return escapeKey(); };
    // A new row is finished once the user leaves it for another row.
    connect(ui.Family->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // A negative newRow() means there is no unfinished row. An invalid current index
                // has row -1, so losing the current cell also counts as leaving the row.
                if (model_.newRow() >= 0 && current.row() != model_.newRow()) model_.finishNewRow();
            });
    connect(ui.btDel, &QAbstractButton::clicked, this, &CardsController::deleteRowClick);
    connect(ui.Button2, &QAbstractButton::clicked, this, &CardsController::clearListClick);
    connect(ui.Button1, &QAbstractButton::clicked, this, &CardsController::copyNewCardsClick);
    connect(ui.DelButton2, &QAbstractButton::clicked, this, &CardsController::deleteNewCardsClick);
    ui.FamilyFindText->setPlaceholderText(QString::fromUtf8(tr2("Поиск", "Find")));
    ui.FamilyFindNext->setText(QString::fromUtf8(tr2("Вперед", "Forward")));
    ui.FamilyFindPrev->setText(QString::fromUtf8(tr2("Назад", "Back")));
    connect(ui.FamilyFindNext, &QAbstractButton::clicked, this, [this] { find(true); });
    connect(ui.FamilyFindPrev, &QAbstractButton::clicked, this, [this] { find(false); });
    connect(ui.FamilyFindText, &QLineEdit::returnPressed, this, [this] { find(true); });
    // Without a device controller none of these signals exist; the page then works on the state
    // set above and an empty newCards_.
    if (DeviceController* c = form.device()) {
        connect(c, &DeviceController::deviceConnected, this, &CardsController::deviceConnected);
        connect(c, &DeviceController::deviceLost, this, &CardsController::deviceLost);
        connect(c, &DeviceController::offlineFamily, this,
                [this](int type) { device_.typeCode = static_cast<std::uint8_t>(type); });
        // The whole vector is replaced at each report, because copyNewCardsClick uses line numbers
        // of the list as indexes into it.
        connect(c, &DeviceController::newCardsChanged, this,
                [this](const std::vector<TInputRow>& rows, int) { newCards_ = rows; });
    }
}

void CardsController::deviceConnected(const session::ConnectedDevice& d) {
    device_.typeCode = d.identity.typeCode;
    device_.identified = true;
    device_.surnamesSupported = d.features.surnames;
}

// Surnames go back to supported, as no device is there to rule them out. The type code stays as it
// was until the next connection or family choice.
void CardsController::deviceLost() {
    device_.identified = false;
    device_.surnamesSupported = true;
    device_.deviceCardCount = 0;
    newCards_.clear();
}

// Rows outside the table are pulled to its nearest end, so callers may pass -1. The clamp needs at
// least one row, which an empty list has in its blank row.
void CardsController::focusCell(int row, int column) {
    CardTableView* view = form_.cardsPage->ui.Family;
    const QModelIndex index =
        model_.index(std::clamp(row, 0, model_.rowCount() - 1), std::max(column, 0));
    view->setFocus();
    // Making the current cell current again changes nothing and so would not open its editor; that
    // case asks for the editor directly.
    if (view->currentIndex() == index)
        view->edit(index);
    else
        view->setCurrentIndex(index);
    view->scrollTo(index);
}

// Enter goes down one row in the same column, and on the last row adds a card. With three rows,
// rows 0 and 1 move down, while row 2 appends and goes to row 3. No current cell counts as row 0,
// column 0.
void CardsController::enterKey() {
    CardTableView* view = form_.cardsPage->ui.Family;
    const QModelIndex current = view->currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    const int column = current.isValid() ? current.column() : 0;
    if (row < model_.rowCount() - 1) {
        focusCell(row + 1, column);
        return;
    }
    // Tested before the editor is closed, so a full list refuses the new card and leaves the cell
    // being edited as it is.
    if (model_.size() >= kMaxCards) {
        form_.log().error(cardsExceedText());
        return;
    }
    view->finishEditing();
    // On an empty list the blank row takes the new card, whatever was typed into it.
    model_.appendDefault();
    // The last record's row: a list that was empty now has size 1, which gives row 0, the place of
    // the blank row.
    focusCell(static_cast<int>(model_.size()) - 1, column);
}

// Acts only while the current cell lies in the unfinished row; otherwise nothing is touched and
// the result is false.
bool CardsController::escapeKey() {
    CardTableView* view = form_.cardsPage->ui.Family;
    const QModelIndex current = view->currentIndex();
    const int row = model_.newRow();
    if (row < 0 || !current.isValid() || current.row() != row) return false;
    // The typed text is dropped before the row goes, so that it is not committed to a row about to
    // vanish. If the row was 0, focusCell turns the -1 into 0.
    view->discardEditing();
    model_.removeNewRow();
    focusCell(row - 1, current.column());
    return true;
}

void CardsController::find(bool forward) {
    CardTableView* view = form_.cardsPage->ui.Family;
    const QModelIndex found =
        model_.findText(form_.cardsPage->ui.FamilyFindText->text(), view->currentIndex(), forward);
    // No match leaves the current cell and an open editor alone.
    if (!found.isValid()) return;
    // The cell's editor opens, but the search keeps the keyboard for the next Enter.
    QWidget* searching = QApplication::focusWidget();
    view->finishEditing();
    view->setCurrentIndex(found);
    view->scrollTo(found, QAbstractItemView::PositionAtCenter);
    if (searching) searching->setFocus();
}

void CardsController::deleteRowClick() {
    CardTableView* view = form_.cardsPage->ui.Family;
    const QModelIndex current = view->currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    const int column = current.isValid() ? current.column() : 0;
    // The blank row of an empty list is shown but is no record, so there is nothing to delete
    // there.
    if (model_.size() == 0 || static_cast<std::size_t>(row) >= model_.size()) return;
    view->finishEditing();
    // Looked at again once the editor is closed: with one record, any row but 0 would lie past the
    // end.
    if (model_.size() == 1 && row != 0) return;
    model_.removeRecord(static_cast<std::size_t>(row));
    // The next record moves up into the same row. Deleting row 4 of five leaves four, so min(4, 3)
    // steps back to row 3.
    if (model_.size() > 0) focusCell(std::min(row, static_cast<int>(model_.size()) - 1), column);
}

void CardsController::clearListClick() {
    form_.cardsPage->ui.Family->finishEditing();
    model_.clear();
}

// Line numbers in ascending order, whatever order the user selected them in.
std::vector<std::size_t> CardsController::selectedNewCards() const {
    std::vector<std::size_t> rows;
    const QListWidget* list = form_.cardsPage->ui.lbReadingCard;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected()) rows.push_back(static_cast<std::size_t>(i));
    return rows;
}

void CardsController::copyNewCardsClick() {
    app::Log& log = form_.log();
    const std::vector<std::size_t> selected = selectedNewCards();
    if (selected.empty()) {
        log.error(tr2("Карты не выделены", "No cards selected"));
        return;
    }
    log.info(tr2("Копирование новых карт в список", "Copying new cards to the list"));
    form_.cardsPage->ui.Family->finishEditing();
    // The cursor goes to the last card looked up when it was already listed, else to the top.
    int duplicateRow = -1;
    for (std::size_t line : selected) {
        // The lines shown and newCards_ are separate copies; a line with no entry behind it is
        // skipped.
        if (line >= newCards_.size()) continue;
        const TInputRow& card = newCards_[line];
        // Searches the list as it is now, including cards appended earlier in this loop, so a
        // number selected twice is added once.
        duplicateRow = model_.findNumber(card.number);
        if (duplicateRow >= 0) {
            char text[128];
            // The number is formatted from the record already listed. The temporary string behind
            // c_str() lives until snprintf returns, so it must stay inside this call.
            std::snprintf(
                text, sizeof text,
                tr2("Карта %s уже есть в списке", "Card %s is already in the list"),
                cardCell(model_.list()[static_cast<std::size_t>(duplicateRow)], kColNumber)
                    .c_str());
            log.error(text);
            continue;
        }
        // Comes after the duplicate test, so a full list still names duplicates up to the first
        // card that would need a new row.
        if (model_.size() >= kMaxCards) {
            log.error(cardsExceedText());
            break;
        }
        // Only the number and format are taken over; the other fields keep the defaults of
        // TInfoRow.
        TInfoRow record;
        record.number = card.number;
        record.format = card.format;
        model_.append({record});
    }
    // Only the last lookup counts: a new card followed by one listed at row 5 ends on row 5, the
    // reverse order on row 0.
    focusCell(duplicateRow >= 0 ? duplicateRow : 0, kColNumber);
    form_.cardsPage->ui.lbReadingCard->clearSelection();
}

void CardsController::deleteNewCardsClick() {
    DeviceController* c = form_.device();
    app::Log& log = form_.log();
    // A null controller counts as not connected, which is what lets the code below use c without
    // another test.
    if (!config::requireConnected(c && c->state().deviceConnected, log)) return;
    const std::vector<std::size_t> selected = selectedNewCards();
    if (selected.empty()) {
        log.error(tr2("Новые карты не выделены", "No new cards selected"));
        return;
    }
    c->deleteNewCards(selected);
    log.info(tr2("Карты удалены", "Cards removed"));
}

}  // namespace zr::gui
