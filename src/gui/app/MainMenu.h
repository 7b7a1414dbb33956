#pragma once

class QAction;
class QMenuBar;

namespace zr::gui {

// The items of the main menu, by the names the code uses.
struct MainMenuUi {
    QAction* N1;             // "Файл"
    QAction* OpenCardList1;  // the family's default card list file in the program folder
    QAction* N2;             // open a card list file
    QAction* txtVRFC1;       // open a text list
    QAction* N7;             // append a card list file
    QAction* SaveCardList1;  // save to the default card list file
    QAction* SaveCards1;     // save to a chosen file
    QAction* MODBUS1;        // save the Modbus command script
    QAction* miLog;          // download the event log
    QAction* Exit1;
    QAction* File1;  // the server software's list format
    QAction* Open1;
    QAction* Save1;
    QAction* N5;  // help
    QAction* N6;
    QAction* N8;
    QAction* miAbout;  // the version and where the program keeps its files
    QAction* Dec;  // the decoder window; shown only when the command line asks for it
};

// Builds the menus into the bar; every item is named, captions come later.
MainMenuUi buildMainMenu(QMenuBar* bar);

}  // namespace zr::gui
