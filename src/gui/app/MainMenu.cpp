/*
 * Creates the main menu's entries in display order and returns their actions in one struct,
 * through which other code connects and captions them. Two small helpers create each menu or item
 * and give it its object name. Items that apply only in some cases are created as well, but start
 * hidden.
 */
#include "gui/app/MainMenu.h"

#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace zr::gui {

namespace {

// The bar displays the menu's action, a separate object from the menu, so both get the name and a
// lookup by name works for either type.
QMenu* namedMenu(QMenuBar* bar, const char* name) {
    auto* menu = new QMenu(bar);
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(name);
    bar->addMenu(menu);
    return menu;
}

QAction* namedItem(QMenu* menu, const char* name) {
    auto* action = menu->addAction(QString());
    action->setObjectName(name);
    return action;
}

}  // namespace

MainMenuUi buildMainMenu(QMenuBar* bar) {
    // Value initialisation makes every pointer null until its item is created below.
    MainMenuUi ui{};
    QMenu* file = namedMenu(bar, "N1");
    ui.N1 = file->menuAction();
    ui.OpenCardList1 = namedItem(file, "OpenCardList1");
    ui.N2 = namedItem(file, "N2");
    ui.txtVRFC1 = namedItem(file, "txtVRFC1");
    ui.N7 = namedItem(file, "N7");
    ui.SaveCardList1 = namedItem(file, "SaveCardList1");
    ui.SaveCards1 = namedItem(file, "SaveCards1");
    ui.MODBUS1 = namedItem(file, "MODBUS1");
    ui.miLog = namedItem(file, "miLog");
    ui.miLog->setVisible(false);  // fuelling controllers only
    // The separator is not in the returned struct; it can be found only by its object name.
    file->addSeparator()->setObjectName("N3");
    ui.Exit1 = namedItem(file, "Exit1");
    // The usual keys: open and save the card list, save it under another name, quit.
    ui.N2->setShortcut(QKeySequence::Open);
    ui.SaveCardList1->setShortcut(QKeySequence::Save);
    ui.SaveCards1->setShortcut(QKeySequence::SaveAs);
    ui.Exit1->setShortcut(QKeySequence::Quit);

    QMenu* pro = namedMenu(bar, "File1");
    ui.File1 = pro->menuAction();
    ui.Open1 = namedItem(pro, "Open1");
    ui.Save1 = namedItem(pro, "Save1");

    QMenu* help = namedMenu(bar, "N5");
    ui.N5 = help->menuAction();
    ui.N6 = namedItem(help, "N6");
    ui.N8 = namedItem(help, "N8");
    help->addSeparator();
    ui.miAbout = namedItem(help, "miAbout");
    // On macOS this role moves the item into the application menu, whatever its caption says.
    ui.miAbout->setMenuRole(QAction::AboutRole);

    // A menu item of its own on the bar.
    ui.Dec = bar->addAction(QString());
    ui.Dec->setObjectName("Dec");
    ui.Dec->setVisible(false);
    return ui;
}

}  // namespace zr::gui
