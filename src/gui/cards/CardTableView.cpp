/*
 * Handles the keys, title clicks, cell editors and column widths of the card table. Enter and
 * Escape lead to the same signal and hook whether the table or a cell editor receives them,
 * because the delegate's callbacks are tied to both. A click on a title either sorts the model or
 * offers a format for all rows, and an open editor is committed first so that its text lands in
 * the card it was opened for. Work on the model waits until setCardModel has supplied one.
 */
#include "gui/cards/CardTableView.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>

#include "core/app/ValueTables.h"
#include "core/cards/CardCells.h"
#include "gui/cards/CardCellDelegate.h"
#include "gui/cards/CardListModel.h"

namespace zr::gui {

using namespace cards;

CardTableView::CardTableView(QWidget* parent)
    : QTableView(parent), delegate_(new CardCellDelegate(this)) {
    setItemDelegate(delegate_);
    delegate_->onEnter = [this] { emit enterPressed(); };
    // Looks up the hook when the key is pressed, so it may be assigned after construction; without
    // one the answer is false.
    delegate_->onEscape = [this] { return onEscape && onEscape(); };
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->hide();  // no fixed column
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(24);
    horizontalHeader()->setMinimumSectionSize(60);
    horizontalHeader()->setDefaultSectionSize(60);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setWordWrap(false);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &CardTableView::titleClicked);
    // The header moves its sort arrow to any title clicked; only the card number sorts,
    // so the arrow stays there.
    connect(horizontalHeader(), &QHeaderView::sortIndicatorChanged, this, [this](int section) {
        // Setting the indicator can raise this signal again, this time for the number column,
        // where the condition ends the loop.
        if (section != kColNumber) horizontalHeader()->setSortIndicator(kColNumber, order_);
    });
}

// Use this in place of setModel: model_ is the typed pointer that the other methods test, and
// setModel alone would leave it null.
void CardTableView::setCardModel(CardListModel* model) {
    model_ = model;
    setModel(model);
}

void CardTableView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit enterPressed();
        return;
    }
    if (event->key() == Qt::Key_Escape && onEscape && onEscape()) return;
    QTableView::keyPressEvent(event);
}

void CardTableView::mousePressEvent(QMouseEvent* event) {
    restoreFormatTitle();
    QTableView::mousePressEvent(event);
}

void CardTableView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    fitColumns();
}

void CardTableView::titleClicked(int column) {
    if (!model_) return;
    if (column == kColNumber) {
        // order_ starts as descending, so the first click sorts ascending.
        order_ = order_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
        horizontalHeader()->setSortIndicatorShown(true);
        horizontalHeader()->setSortIndicator(kColNumber, order_);
        finishEditing();
        model_->sortByNumber(order_);
        return;
    }
    if (column != kColFormat) return;
    // The names as the list was designed, in Russian whatever the language.
    QMenu menu(this);
    // Each entry carries its position in kFormatNames as its data, which is the code later stored
    // in the records.
    for (std::size_t code = 0; code < app::kFormatNames.size(); ++code)
        menu.addAction(QString::fromUtf8(app::kFormatNames[code].ru))
            ->setData(static_cast<int>(code));
    const int x = horizontalHeader()->sectionViewportPosition(kColFormat);
    const QAction* chosen =
        menu.exec(horizontalHeader()->mapToGlobal(QPoint(x, horizontalHeader()->height())));
    // exec returns null when the menu is dismissed, and then nothing changes.
    if (chosen) chooseFormatForAll(chosen->data().toInt());
}

void CardTableView::chooseFormatForAll(int code) {
    // The code is also an index into kFormatNames below, so it is checked before any row is
    // touched.
    if (!model_ || code < 0 || static_cast<std::size_t>(code) >= app::kFormatNames.size()) return;
    finishEditing();
    model_->setAllFormats(code);
    model_->setHeaderData(kColFormat, Qt::Horizontal,
                          QString::fromUtf8(app::kFormatNames[static_cast<std::size_t>(code)].ru));
}

void CardTableView::restoreFormatTitle() {
    if (model_)
        model_->setHeaderData(kColFormat, Qt::Horizontal,
                              QString::fromUtf8(app::kCardColumnTitles[kColFormat].text()));
}

void CardTableView::finishEditing() {
    // The open editor is found through the current cell. commitData has to come first, as it
    // passes the editor's value to the model; NoHint then closes the editor without moving on to
    // another cell.
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void CardTableView::discardEditing() {
    // Leaving out commitData is what drops the typed text.
    if (QWidget* editor = indexWidget(currentIndex()))
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
}

void CardTableView::fitColumns() {
    if (!model_) return;
    const QFontMetrics titleFont(horizontalHeader()->font());
    const QFontMetrics cellFont(font());
    // The cells' margins, and room beside the card number's title for the sort indicator.
    const int pad = 12;
    const int markPad = style()->pixelMetric(QStyle::PM_HeaderMarkSize);
    auto widest = [&](std::span<const app::TextPair> names) {
        int w = 0;
        for (const auto& n : names)
            w = std::max(w, cellFont.horizontalAdvance(QString::fromUtf8(n.text())));
        return w + pad;
    };
    auto title = [&](int c) {
        return titleFont.horizontalAdvance(
                   model_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()) +
               pad + (c == kColNumber ? markPad : 0);
    };
    // Indexed by column, so the entries must stand in the order of the column constants. The 0
    // belongs to the name column, which the loop skips. The sample for the limit has one digit
    // more than the largest limit, 65535.
    const int content[kCardColumns] = {
        widest(app::kStatusNames),
        widest(app::kCardTypeNames),
        0,
        cellFont.horizontalAdvance("000.00000000") + 8,
        widest(app::kFormatNames),
        widest(app::kCategoryNames),
        widest(app::kModeNames),
        cellFont.horizontalAdvance("655350") + 8,
    };
    int used = 0;
    for (int c = 0; c < kCardColumns; ++c) {
        if (c == kColName) continue;
        // The widest need wins: a title of 85 pixels over content of 70 gives 85, and no column
        // falls below the header's minimum of 60.
        const int w = std::max({60, title(c), content[c]});
        setColumnWidth(c, w);
        used += w;
    }
    // What the table's width leaves beside its ever-present vertical scroll bar.
    const int room = width() - verticalScrollBar()->sizeHint().width() - 2 * frameWidth();
    // With a width of 800, a scroll bar of 16, a frame of 1 and 500 used, the name gets 282. It
    // never gets less than its title needs, even if the columns then exceed the table's width.
    setColumnWidth(kColName, std::max(title(kColName), room - used));
}

}  // namespace zr::gui
