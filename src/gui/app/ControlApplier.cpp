/*
 * Turns control changes, which hold just object names and plain values, into Qt calls on the
 * window. Each change is looked up by name, sorted by its kind and given to a setter that suits
 * the control's runtime class. Changes are applied in list order, so the later of two for the same
 * property of a control wins. Tab pages go their own way: their visibility and text belong to the
 * tab, not to the page widget.
 */
#include "gui/app/ControlApplier.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>

namespace zr::gui {

using session::ControlChange;
using What = ControlChange::What;

namespace {

// The tab widget whose page this widget is, if it is one.
QTabWidget* tabOwning(QWidget* page, int& index) {
    // The pages of a QTabWidget sit in its inner stacked widget, so the owner is two levels up.
    // For a widget that is no page, index becomes -1 and the result is null.
    auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget());
    auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    index = tabs ? tabs->indexOf(page) : -1;
    return index >= 0 ? tabs : nullptr;
}

void setVisible(QObject* o, bool visible) {
    if (auto* action = qobject_cast<QAction*>(o)) {
        action->setVisible(visible);
    } else if (auto* w = qobject_cast<QWidget*>(o)) {
        int index = -1;
        // Hiding the page widget itself would leave its tab in the bar, so the tab is switched
        // instead.
        if (auto* tabs = tabOwning(w, index))
            tabs->setTabVisible(index, visible);
        else
            w->setVisible(visible);
    }
}

void setEnabled(QObject* o, bool enabled) {
    if (auto* action = qobject_cast<QAction*>(o))
        action->setEnabled(enabled);
    else if (auto* w = qobject_cast<QWidget*>(o))
        w->setEnabled(enabled);
}

void setText(QObject* o, const QString& text) {
    if (auto* combo = qobject_cast<QComboBox*>(o)) {
        // A list shows a text that is none of its items: no item selected.
        if (combo->isEditable()) {
            combo->setEditText(text);
        } else {
            // The placeholder is drawn only while no item is selected, so the index has to be
            // cleared for the text to show.
            combo->setCurrentIndex(-1);
            combo->setPlaceholderText(text);
        }
        return;
    }
    if (auto* group = qobject_cast<QGroupBox*>(o)) {
        group->setTitle(text);
        return;
    }
    if (auto* w = qobject_cast<QWidget*>(o)) {
        int index = -1;
        if (auto* tabs = tabOwning(w, index)) {
            tabs->setTabText(index, text);
            return;
        }
    }
    // Reaches labels, buttons, line edits and actions through their Qt property "text". An object
    // without that property merely stores the value, and nothing changes on screen.
    o->setProperty("text", text);
}

// Colour 2 is green, 1 is red and any other number black. Only the WindowText role changes; the
// rest of the palette is kept.
void setColour(QObject* o, int colour) {
    auto* w = qobject_cast<QWidget*>(o);
    if (!w) return;
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, colour == 2 ? QColor(0, 128, 0) : colour == 1 ? QColor(Qt::red) : QColor(Qt::black));
    w->setPalette(p);
}

}  // namespace

void ControlApplier::apply(const session::ControlChanges& changes) const {
    for (const auto& c : changes) apply(c);
}

void ControlApplier::apply(const ControlChange& c) const {
    // Takes the first match below the window, unlike applyCaption, which writes to every object of
    // the name.
    QObject* o = window_->findChild<QObject*>(QString::fromStdString(c.object));
    if (!o) return;
    switch (c.what) {
        case What::Visible: setVisible(o, c.flag); break;
        case What::Enabled: setEnabled(o, c.flag); break;
        case What::Checked:
            // A changed state emits toggled, so slots connected to the control run during apply.
            if (auto* b = qobject_cast<QAbstractButton*>(o)) b->setChecked(c.flag);
            if (auto* a = qobject_cast<QAction*>(o)) a->setChecked(c.flag);
            break;
        case What::Text: setText(o, QString::fromStdString(c.text)); break;
        case What::ItemText:
            if (auto* combo = qobject_cast<QComboBox*>(o); combo && c.index < combo->count())
                combo->setItemText(c.index, QString::fromStdString(c.text));
            break;
        case What::Select:
            // An index past the end leaves the selection as it is.
            if (auto* combo = qobject_cast<QComboBox*>(o); combo && c.index < combo->count())
                combo->setCurrentIndex(c.index);
            if (auto* list = qobject_cast<QListWidget*>(o); list && c.index < list->count())
                list->setCurrentRow(c.index);
            break;
        case What::Colour: setColour(o, c.index); break;
    }
}

}  // namespace zr::gui
