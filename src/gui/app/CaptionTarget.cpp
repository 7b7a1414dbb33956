/*
 * Finds controls by object name and writes a text to them, picking the setter by each control's
 * runtime class. applyCaption chooses a helper by caption kind and adds up the answers, since each
 * helper reports whether the object took the text. refillListInPlace stands apart and rewrites the
 * items of one combo box.
 */
#include "gui/app/CaptionTarget.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>

namespace zr::gui {

namespace {

// How long a hint stays up.
constexpr int kHintShowMs = 12000;

// The order of the casts matters: buttons, groups and labels are widgets too, so the plain QWidget
// branch, which looks for a tab page, has to come last.
bool setText(QObject* object, const QString& text) {
    if (auto* action = qobject_cast<QAction*>(object)) {
        action->setText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(object)) {
        button->setText(text);
    } else if (auto* group = qobject_cast<QGroupBox*>(object)) {
        group->setTitle(text);
    } else if (auto* label = qobject_cast<QLabel*>(object)) {
        label->setText(text);
    } else if (auto* widget = qobject_cast<QWidget*>(object)) {
        // A page of a tab control: its caption is the tab's text.
        QWidget* stack = widget->parentWidget();
        // QTabWidget keeps its pages in an inner stacked widget, so the tab widget is the page's
        // grandparent.
        auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
        if (!tabs || tabs->indexOf(widget) < 0) return false;
        tabs->setTabText(tabs->indexOf(widget), text);
    } else {
        return false;
    }
    return true;
}

bool setHint(QObject* object, const QString& text) {
    if (auto* action = qobject_cast<QAction*>(object)) {
        action->setToolTip(text);
        return true;
    }
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget) return false;
    widget->setToolTip(text);
    widget->setToolTipDuration(kHintShowMs);
    return true;
}

// A QTableWidget is also a QTableView, so it is kept out of the first branch. Other views pass the
// title to their model, and the model's answer is the result.
bool setColumnTitle(QObject* object, int column, const QString& text) {
    auto* view = qobject_cast<QTableView*>(object);
    if (view && !qobject_cast<QTableWidget*>(object))
        return view->model() && view->model()->setHeaderData(column, Qt::Horizontal, text);
    auto* table = qobject_cast<QTableWidget*>(object);
    if (!table || column >= table->columnCount()) return false;
    // A column that was never given a title has no header item, so one is made here; the table
    // then owns it.
    if (!table->horizontalHeaderItem(column))
        table->setHorizontalHeaderItem(column, new QTableWidgetItem);
    table->horizontalHeaderItem(column)->setText(text);
    return true;
}

}  // namespace

int applyCaption(QObject* root, const char* objectName, app::CaptionKind kind, int index,
                 const QString& text) {
    const QString name = QString::fromLatin1(objectName);
    QList<QObject*> objects = root->findChildren<QObject*>(name);
    // findChildren looks only below the root, so the root itself is added by hand when it bears
    // the name.
    if (root->objectName() == name) objects.prepend(root);
    int applied = 0;
    for (QObject* object : objects) {
        switch (kind) {
            case app::CaptionKind::Text:
            case app::CaptionKind::TextWithSupportEmail:
                // The bool counts as 0 or 1: two objects of the name of which one has no caption
                // give 1.
                applied += setText(object, text);
                break;
            case app::CaptionKind::Hint:
                applied += setHint(object, text);
                break;
            case app::CaptionKind::ColumnTitle:
                applied += setColumnTitle(object, index, text);
                break;
        }
    }
    return applied;
}

void refillListInPlace(QComboBox* box, const QStringList& items) {
    int selected = box->currentIndex();
    if (selected < 0 || selected >= box->count()) selected = 0;
    // The shorter length decides: 3 items and 5 texts rewrite three items, while 5 items and 3
    // texts leave the last two as they were.
    for (int i = 0; i < box->count() && i < items.size(); ++i) box->setItemText(i, items[i]);
    box->setCurrentIndex(box->count() > 0 ? selected : -1);
    // Text typed into an editable box is replaced here by that of the selected item.
    if (box->isEditable() && box->count() > 0) box->setEditText(box->itemText(selected));
}

}  // namespace zr::gui
