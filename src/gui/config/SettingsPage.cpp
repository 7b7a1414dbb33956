/*
 * Builds the settings page once, as three columns of named controls, and leaves pointers to them
 * in ui, through which the controllers read and fill them. The controls of both device families
 * are created together; the groups of the fuelling controllers start hidden, so that switching the
 * family is a matter of showing and hiding. The columns have to be built from left to right,
 * because the last one places four controls that the first one creates. The start values stand
 * until a device is read or the user changes them.
 */
#include "gui/config/SettingsPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>

#include "core/app/ValueTables.h"
#include "core/config/ConfigLists.h"
#include "gui/app/DesignedCaptions.h"
#include "gui/widgets/PortFields.h"
#include "gui/widgets/Indicator.h"
#include "gui/widgets/InfoImage.h"
#include "gui/widgets/Named.h"
#include "gui/widgets/Panel.h"

namespace zr::gui {

namespace {

// The items go in before the selection: on an empty list setCurrentIndex has nothing to select and
// the index stays -1.
QComboBox* designedList(const char* name, int selected) {
    auto* box = named<QComboBox>(name);
    addDesignedItems(box);
    box->setCurrentIndex(selected);
    return box;
}

// The length limits how much can be typed, not what: letters pass here and are caught by
// SettingsController::numberFieldsHoldNumbers before a save.
QLineEdit* numberField(const char* name, const char* text, int maxLength) {
    auto* edit = named<QLineEdit>(name, QString::fromUtf8(text));
    edit->setMaxLength(maxLength);
    edit->setFixedWidth(70);
    return edit;
}

// hours runs from 0 to 23; 24 would make an invalid QTime.
QTimeEdit* timeField(const char* name, int hours) {
    auto* edit = named<QTimeEdit>(name, QTime(hours, 0));
    edit->setDisplayFormat("HH:mm");
    return edit;
}

// The page holds every setting of a fuelling controller at once: it is laid out tight.
template <class Layout>
Layout* compact(Layout* layout) {
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(3);
    return layout;
}

// A long caption beside a short field wraps onto a second line.
void wrapLongCaption(QLabel* label) {
    // A wrapping label can be squeezed into a narrow strip of many lines; the minimum width keeps
    // that from happening.
    label->setWordWrap(true);
    label->setMinimumWidth(210);
}

// A label with its field beside it.
void addRow(QGridLayout* grid, int row, QWidget* label, QWidget* field) {
    // The alignment keeps the field at its own width; without it the grid would stretch the field
    // over the cell where its size allows.
    grid->addWidget(label, row, 0);
    grid->addWidget(field, row, 1, Qt::AlignLeft);
}

}  // namespace

SettingsPage::SettingsPage(QWidget* parent) : QWidget(parent) {
    setObjectName("TabSheet5");
    auto* columns = new QHBoxLayout(this);
    columns->setContentsMargins(6, 6, 6, 6);
    columns->setSpacing(8);
    // The order of these calls matters beyond the look: buildFuelColumn uses cbOldVRFC,
    // ImageOldFormat, cbInverse and ImageInfo, which buildCardReadingColumn creates. Adding a
    // column to the page's layout also makes the page the parent of the widgets that stand
    // directly in it.
    columns->addLayout(buildCardReadingColumn());
    columns->addLayout(buildFamilyColumn());
    columns->addLayout(buildFuelColumn());
}

QVBoxLayout* SettingsPage::buildCardReadingColumn() {
    ui.gpPortSetup = named<QGroupBox>("gpPortSetup");
    ui.Label5 = named<QLabel>("Label5");
    ui.edModBusAddrCR = makeAddressField("edModBusAddrCR", "D0", 40);
    ui.Label6 = named<QLabel>("Label6");
    ui.cbModBusSpeed = makeSpeedList("cbModBusSpeed");
    ui.Label16 = named<QLabel>("Label16");
    ui.cbFormatModbus = designedList("cbFormatModbus", 0);
    auto* port = compact(new QGridLayout(ui.gpPortSetup));
    addRow(port, 0, ui.Label5, ui.edModBusAddrCR);
    addRow(port, 1, ui.Label6, ui.cbModBusSpeed);
    port->addWidget(ui.Label16, 2, 0, 1, 2);
    port->addWidget(ui.cbFormatModbus, 3, 0, 1, 2);

    ui.gbTypeCard = named<QGroupBox>("gbTypeCard");
    ui.cbE_Marine = named<QCheckBox>("cbE_Marine");
    ui.cbHID = named<QCheckBox>("cbHID");
    ui.cbNFC = named<QCheckBox>("cbNFC");
    ui.cbI_Class = named<QCheckBox>("cbI_Class");
    ui.cbI_Class->hide();
    auto* types = compact(new QGridLayout(ui.gbTypeCard));
    types->addWidget(ui.cbE_Marine, 0, 0);
    types->addWidget(ui.cbHID, 0, 1);
    types->addWidget(ui.cbNFC, 1, 0);
    types->addWidget(ui.cbI_Class, 1, 1);

    ui.gbWiegand = named<QGroupBox>("gbWiegand");
    ui.cbWiegandList = designedList("cbWiegandList", 0);
    compact(new QVBoxLayout(ui.gbWiegand))->addWidget(ui.cbWiegandList);
    ui.gbWiegand->hide();

    ui.Label3 = named<QLabel>("Label3");
    ui.cbCardFormat = designedList("cbCardFormat", 2);
    ui.Label14 = named<QLabel>("Label14");
    ui.cbErrCard = designedList("cbErrCard", 0);
    ui.cbLegacy = named<QCheckBox>("cbLegacy");
    // Hidden, the box still has a state, and SettingsController::pushPollOptions reads it.
    ui.cbLegacy->hide();
    ui.cbEnableAck = named<QCheckBox>("cbEnableAck");
    ui.cbOneWireEn = named<QCheckBox>("cbOneWireEn");
    ui.cbDoubleRead = named<QCheckBox>("cbDoubleRead");
    // This box, the next one and their two pictures are created here but put in no layout of this
    // column; buildFuelColumn places them.
    ui.cbOldVRFC = named<QCheckBox>("cbOldVRFC");
    ui.ImageOldFormat = makeInfoImage("ImageOldFormat");
    ui.cbInverse = named<QCheckBox>("cbInverse");
    ui.ImageInfo = makeInfoImage("ImageInfo");
    // Fuelling controllers only: the family layout shows them.
    for (QWidget* w :
         {static_cast<QWidget*>(ui.cbOldVRFC), static_cast<QWidget*>(ui.ImageOldFormat),
          static_cast<QWidget*>(ui.cbInverse), static_cast<QWidget*>(ui.ImageInfo)})
        w->hide();

    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    column->addWidget(ui.gpPortSetup);
    column->addWidget(ui.gbTypeCard);
    column->addWidget(ui.gbWiegand);
    column->addWidget(ui.Label3);
    column->addWidget(ui.cbCardFormat);
    column->addWidget(ui.cbLegacy);
    auto* hold = new QHBoxLayout;
    hold->addWidget(ui.Label14);
    hold->addWidget(ui.cbErrCard);
    hold->addStretch();
    column->addLayout(hold);
    column->addWidget(ui.cbEnableAck);
    column->addWidget(ui.cbOneWireEn);
    column->addWidget(ui.cbDoubleRead);
    column->addStretch();
    return column;
}

// Any number but 1 builds the second output. A call makes new widgets and overwrites the pointers
// of its output in ui, so call it once for each output.
QGroupBox* SettingsPage::buildOutputGroup(int output) {
    const bool first = output == 1;
    auto* group = named<QGroupBox>(first ? "gbOK1" : "gbOK2");
    auto* label = named<QLabel>(first ? "Label25" : "Label26");
    auto* mode = named<QComboBox>(first ? "cbModeOK1" : "cbModeOK2");
    // Each item carries its mode number as data. SettingsController remembers and finds modes by
    // that number, so the texts can change without touching it.
    for (int m = 0; m < app::kOutputModeCount; ++m)
        mode->addItem(QString::fromUtf8(app::kOutputModeNames[m].ru), m);
    auto* invert = named<QCheckBox>(first ? "cbOK1" : "cbOK2");
    auto* label1 = named<QLabel>(first ? "lbValue_1_OK1" : "lbValue_1_OK2", "Значение 1");
    // Five characters allow 99999; the bound that counts is kOutputValueLimit, checked before a
    // save.
    auto* value1 = numberField(first ? "teValue_1_OK1" : "teValue_1_OK2", "0", 5);
    auto* label2 = named<QLabel>(first ? "lbValue_2_OK1" : "lbValue_2_OK2", "Значение 2");
    auto* value2 = numberField(first ? "teValue_2_OK1" : "teValue_2_OK2", "0", 5);
    auto* grid = compact(new QGridLayout(group));
    grid->addWidget(label, 0, 0);
    grid->addWidget(invert, 0, 1, Qt::AlignRight);
    grid->addWidget(mode, 1, 0, 1, 2);
    addRow(grid, 2, label1, value1);
    addRow(grid, 3, label2, value2);
    grid->setColumnStretch(1, 1);
    // The value labels change with the mode: keep them clear of their fields.
    grid->setHorizontalSpacing(8);
    // The widgets are made under neutral local names and sorted into ui here, so that one body
    // serves both outputs. A widget added above needs its assignment in both branches.
    if (first) {
        ui.gbOK1 = group, ui.Label25 = label, ui.cbModeOK1 = mode, ui.cbOK1 = invert;
        ui.lbValue_1_OK1 = label1, ui.teValue_1_OK1 = value1;
        ui.lbValue_2_OK1 = label2, ui.teValue_2_OK1 = value2;
    } else {
        ui.gbOK2 = group, ui.Label26 = label, ui.cbModeOK2 = mode, ui.cbOK2 = invert;
        ui.lbValue_1_OK2 = label1, ui.teValue_1_OK2 = value1;
        ui.lbValue_2_OK2 = label2, ui.teValue_2_OK2 = value2;
    }
    return group;
}

QGroupBox* SettingsPage::buildFuelGroup() {
    ui.gbVRFC = named<QGroupBox>("gbVRFC");
    ui.Label7 = named<QLabel>("Label7");
    ui.cbDevMode = designedList("cbDevMode", 0);
    ui.Label1 = named<QLabel>("Label1");
    ui.cbTRK_USS = designedList("cbTRK_USS", 0);
    ui.lbModeKlapan = named<QLabel>("lbModeKlapan");
    ui.cbKlapan_Mode = designedList("cbKlapan_Mode", 0);
    ui.LabDamp = named<QLabel>("LabDamp");
    ui.cbDamp = named<QComboBox>("cbDamp");
    // The entries go up by 100, so the index times 100 is the value shown: index 3 is 300.
    ui.cbDamp->addItems({"0", "100", "200", "300", "400", "500"});
    // Damping belongs to metered dispensing only (fuel order item 5).
    ui.LabDamp->hide();
    ui.cbDamp->hide();
    ui.Label4 = named<QLabel>("Label4");
    ui.edPeriod_Off = numberField("edPeriod_Off", "0", 5);
    ui.Label21 = named<QLabel>("Label21");
    ui.edPeriod_Enable = numberField("edPeriod_Enable", "0", 5);
    ui.Label2 = named<QLabel>("Label2");
    ui.edEnPerDriver = numberField("edEnPerDriver", "0", 5);
    ui.Label13 = named<QLabel>("Label13");
    ui.edLevel_beg = numberField("edLevel_beg", "0", 3);
    ui.Label22 = named<QLabel>("Label22");
    // Nine characters hold 123.45678, three digits before the point and five decimals after it.
    ui.edCoeff_I_L = numberField("edCoeff_I_L", "1.0", 9);
    // The factor is shown with five decimals: room for all nine characters.
    ui.edCoeff_I_L->setFixedWidth(84);
    ui.lbLitrsKlapan = named<QLabel>("lbLitrsKlapan");
    ui.edLitrsKlapan = numberField("edLitrsKlapan", "1.0", 6);

    auto* grid = compact(new QGridLayout(ui.gbVRFC));
    // row counts on through both loops. The three lists take two rows each, 0 to 5, damping takes
    // row 6 and the number fields 7 to 12, so a new entry moves those after it without
    // renumbering.
    int row = 0;
    // The element type of the list is taken from the first pair, which is why it alone is spelled
    // out; the other entries must be a label and a combo box too.
    for (auto [label, list] : {std::pair{ui.Label7, ui.cbDevMode},
                               {ui.Label1, ui.cbTRK_USS},
                               {ui.lbModeKlapan, ui.cbKlapan_Mode}}) {
        grid->addWidget(label, row++, 0, 1, 2);
        grid->addWidget(list, row++, 0, 1, 2);
    }
    addRow(grid, row++, ui.LabDamp, ui.cbDamp);
    for (auto [label, field] : {std::pair{ui.Label4, ui.edPeriod_Off},
                                {ui.Label21, ui.edPeriod_Enable},
                                {ui.Label2, ui.edEnPerDriver},
                                {ui.Label13, ui.edLevel_beg},
                                {ui.Label22, ui.edCoeff_I_L},
                                {ui.lbLitrsKlapan, ui.edLitrsKlapan}}) {
        wrapLongCaption(label);
        addRow(grid, row++, label, field);
    }
    // Hiding the group takes its fields out of view, yet isHidden() on them stays false; a single
    // field has to be hidden itself to be left out of the check before a save.
    ui.gbVRFC->hide();
    return ui.gbVRFC;
}

// The outputs of the readers and the group of the fuelling controllers share this column. A hidden
// group takes no room, so the one shown moves up to the top.
QVBoxLayout* SettingsPage::buildFamilyColumn() {
    ui.gbVEDA = named<QGroupBox>("gbVEDA");
    auto* outputs = compact(new QVBoxLayout(ui.gbVEDA));
    outputs->addWidget(buildOutputGroup(1));
    outputs->addWidget(buildOutputGroup(2));
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    column->addWidget(ui.gbVEDA);
    column->addWidget(buildFuelGroup());
    column->addStretch();
    return column;
}

QGroupBox* SettingsPage::buildTagWriteGroup() {
    ui.gbIdWrite = named<QGroupBox>("gbIdWrite");
    ui.pPre_Id = named<Panel>("pPre_Id");
    ui.pPre_Id->setText("78");
    ui.teId_Wr = named<QLineEdit>("teId_Wr", "00001");
    ui.teId_Wr->setMaxLength(5);
    ui.teId_Wr->setFixedWidth(60);
    ui.btId_M_write = named<QPushButton>("btId_M_write");
    ui.cbIncrement = named<QCheckBox>("cbIncrement");
    ui.cbAutoWrite = named<QCheckBox>("cbAutoWrite");
    ui.shIdOk = named<Indicator>("shIdOk");
    // The identifier to write reads as one: the fixed high part, the serial part, the lamp.
    ui.pPre_Id->setFixedWidth(36);
    // The grid has four columns though three hold widgets: the empty fourth takes the spare width
    // and keeps the parts of the number side by side, while the rows below span all four.
    auto* grid = compact(new QGridLayout(ui.gbIdWrite));
    grid->addWidget(ui.pPre_Id, 0, 0);
    grid->addWidget(ui.teId_Wr, 0, 1);
    grid->addWidget(ui.shIdOk, 0, 2);
    grid->setColumnStretch(3, 1);
    grid->addWidget(ui.btId_M_write, 1, 0, 1, 4);
    grid->addWidget(ui.cbIncrement, 2, 0, 1, 4);
    grid->addWidget(ui.cbAutoWrite, 3, 0, 1, 4);
    ui.gbIdWrite->hide();
    return ui.gbIdWrite;
}

QVBoxLayout* SettingsPage::buildFuelColumn() {
    ui.gbUSS = named<QGroupBox>("gbUSS");
    ui.Label9 = named<QLabel>("Label9");
    ui.Panel3 = named<Panel>("Panel3");
    ui.Label12 = named<QLabel>("Label12");
    ui.Panel4 = named<Panel>("Panel4");
    auto* counter = compact(new QGridLayout(ui.gbUSS));
    counter->addWidget(ui.Label9, 0, 0);
    counter->addWidget(ui.Panel3, 0, 1);
    counter->addWidget(ui.Label12, 1, 0);
    counter->addWidget(ui.Panel4, 1, 1);
    counter->setColumnStretch(1, 1);

    ui.agbShift = named<QGroupBox>("agbShift");
    ui.Label15 = named<QLabel>("Label15");
    // The three start values of the shift agree: from 08:00 to 20:00 is 12:00.
    ui.ShiftBegin = timeField("ShiftBegin", 8);
    ui.Label23 = named<QLabel>("Label23");
    ui.ShiftEnd = timeField("ShiftEnd", 20);
    ui.Label24 = named<QLabel>("Label24");
    ui.ShiftTime = timeField("ShiftTime", 12);
    auto* shift = compact(new QGridLayout(ui.agbShift));
    shift->addWidget(ui.Label15, 0, 0);
    shift->addWidget(ui.ShiftBegin, 0, 1);
    shift->addWidget(ui.Label23, 0, 2);
    shift->addWidget(ui.ShiftEnd, 0, 3);
    shift->addWidget(ui.Label24, 1, 2);
    shift->addWidget(ui.ShiftTime, 1, 3);
    shift->setColumnStretch(4, 1);

    ui.gbSetTime = named<QGroupBox>("gbSetTime");
    ui.pTime = named<Panel>("pTime");
    ui.cbTimeZone = named<QComboBox>("cbTimeZone");
    for (int entry = 0; entry < config::kTimeZoneCount; ++entry)
        ui.cbTimeZone->addItem(QString::fromStdString(config::timeZoneItem(entry)));
    // Set after the loop, since an entry has to exist before it can be selected. An item's
    // position in the list is its entry number in the time zone table.
    ui.cbTimeZone->setCurrentIndex(config::kTimeZoneEntryOfGmt);
    ui.btSetTime = named<QPushButton>("btSetTime");
    // SettingsController::save reads this box to decide whether the clock is set after the
    // configuration.
    ui.cbSetSave = named<QCheckBox>("cbSetSave");
    auto* clock = compact(new QGridLayout(ui.gbSetTime));
    clock->addWidget(ui.pTime, 0, 0, 1, 2);
    clock->addWidget(ui.cbTimeZone, 1, 0);
    clock->addWidget(ui.btSetTime, 1, 1);
    clock->addWidget(ui.cbSetSave, 2, 0, 1, 2);
    ui.btClearLog = named<QPushButton>("btClearLog");
    // The pulse counter, shift, clock and event log belong to fuelling controllers.
    for (QWidget* w :
         std::initializer_list<QWidget*>{ui.gbUSS, ui.agbShift, ui.gbSetTime, ui.btClearLog})
        w->hide();

    ui.Label31 = named<QLabel>("Label31");
    // The field starts empty, and empty is also what SettingsController::restoreLeftAtLoss takes
    // for a text cleared at the loss.
    ui.teUserString = named<QLineEdit>("teUserString");
    ui.teUserString->setMaxLength(64);
    ui.Label31->hide();
    ui.teUserString->hide();
    ui.lbId_M = named<QLabel>("lbId_M");
    ui.pId_M = named<Panel>("pId_M");
    ui.pId_M->setText(" 00 00000");
    // Read at a glance at the production bench.
    QFont large = ui.pId_M->font();
    // The size is scaled as a fraction, so 9 points become 13.5 with no rounding.
    large.setPointSizeF(large.pointSizeF() * 1.5);
    large.setBold(true);
    ui.pId_M->setFont(large);
    ui.lbId_M->hide();
    ui.pId_M->hide();
    ui.btSaveConfig = named<QPushButton>("btSaveConfig");

    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    column->addWidget(ui.gbUSS);
    column->addWidget(ui.agbShift);
    column->addWidget(ui.gbSetTime);
    column->addWidget(ui.btClearLog, 0, Qt::AlignLeft);
    // The two card number switches of the fuelling controllers, each with its explanation.
    for (auto [box, image] :
         {std::pair{ui.cbOldVRFC, ui.ImageOldFormat}, {ui.cbInverse, ui.ImageInfo}}) {
        // The stretch at the end of the row keeps the picture next to its box instead of at the
        // far edge.
        auto* row = new QHBoxLayout;
        row->addWidget(box);
        row->addWidget(image);
        row->addStretch();
        column->addLayout(row);
    }
    column->addWidget(ui.Label31);
    column->addWidget(ui.teUserString);
    column->addWidget(ui.lbId_M);
    column->addWidget(ui.pId_M);
    column->addWidget(buildTagWriteGroup());
    // The stretch above the button takes the spare height and holds the button at the bottom of
    // the column.
    column->addStretch();
    column->addWidget(ui.btSaveConfig, 0, Qt::AlignRight);
    return column;
}

}  // namespace zr::gui
