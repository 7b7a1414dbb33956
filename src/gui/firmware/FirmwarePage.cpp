/*
 * Builds the firmware page: an image group with its version and date fields, a search group, and
 * one button below them. The controls are created without a parent and get one when they are added
 * to a layout. Much of the page starts hidden and is revealed by the controller as a device or an
 * image becomes known.
 */
#include "gui/firmware/FirmwarePage.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "gui/widgets/Named.h"

namespace zr::gui {

FirmwarePage::FirmwarePage(QWidget* parent) : QWidget(parent) {
    setObjectName("TabSheet3");
    ui.gbFirmware = named<QGroupBox>("gbFirmware");
    ui.Button5 = named<QPushButton>("Button5");
    ui.Button3 = named<QPushButton>("Button3", "Прошить");
    ui.Label19 = named<QLabel>("Label19");
    ui.edVersion = named<QLineEdit>("edVersion");
    ui.edVersion->setReadOnly(true);
    ui.Label20 = named<QLabel>("Label20");
    ui.edDateCompil = named<QLineEdit>("edDateCompil");
    ui.edDateCompil->setReadOnly(true);
    auto* firmware = new QGridLayout(ui.gbFirmware);
    firmware->addWidget(ui.Button5, 0, 0);
    firmware->addWidget(ui.Button3, 0, 1);
    firmware->addWidget(ui.Label19, 1, 0);
    firmware->addWidget(ui.edVersion, 1, 1);
    firmware->addWidget(ui.Label20, 2, 0);
    firmware->addWidget(ui.edDateCompil, 2, 1);
    firmware->setColumnMinimumWidth(1, 180);
    // Shown once a device is identified or an image is chosen.
    for (QWidget* w : std::initializer_list<QWidget*>{ui.Button3, ui.Label19, ui.edVersion,
                                                      ui.Label20, ui.edDateCompil, ui.gbFirmware})
        w->hide();

    ui.gbSearch = named<QGroupBox>("gbSearch");
    ui.tbutSearch = named<QToolButton>("tbutSearch");
    ui.tbutSearch->setToolButtonStyle(Qt::ToolButtonTextOnly);
    (new QHBoxLayout(ui.gbSearch))->addWidget(ui.tbutSearch);
    ui.Button7 = named<QPushButton>("Button7");

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->addWidget(ui.gbFirmware, 0, 0);
    grid->addWidget(ui.gbSearch, 1, 0);
    grid->addWidget(ui.Button7, 2, 0, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    // The empty column 1 and row 3 take all spare space, which keeps the groups at the top left at
    // their natural size.
    grid->setRowStretch(3, 1);
}

}  // namespace zr::gui
