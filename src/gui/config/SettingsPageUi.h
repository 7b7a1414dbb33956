/*
 * Holds pointers to the controls of the settings page, shared between the page that owns them and
 * the code that reads or fills them. The page exposes one instance as its ui member, and the value
 * functions take it by const reference: that fixes the pointers, while the widgets behind them can
 * still be changed. The pointers have no initial value, so each must be set before it is read.
 */
#pragma once

// Forward declarations are enough because the struct stores pointers only. A source file that
// calls a control must include that control's own header.
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;

namespace zr::gui {

class Indicator;
class Panel;

// The controls of the settings page, by the names the configuration code uses.
struct SettingsPageUi {
    // RS-485 interface of the device (both families).
    QGroupBox* gpPortSetup;
    QLabel* Label5;
    QLineEdit* edModBusAddrCR;
    QLabel* Label6;
    QComboBox* cbModBusSpeed;
    QLabel* Label16;
    QComboBox* cbFormatModbus;
    // Card reading (both families).
    QGroupBox* gbTypeCard;
    QCheckBox* cbE_Marine;
    QCheckBox* cbHID;
    QCheckBox* cbNFC;
    QCheckBox* cbI_Class;
    QGroupBox* gbWiegand;
    QComboBox* cbWiegandList;
    QLabel* Label3;
    QComboBox* cbCardFormat;
    QLabel* Label14;
    QComboBox* cbErrCard;
    QCheckBox* cbLegacy;
    QCheckBox* cbEnableAck;
    QCheckBox* cbOneWireEn;
    QCheckBox* cbDoubleRead;
    QCheckBox* cbOldVRFC;
    QLabel* ImageOldFormat;
    QCheckBox* cbInverse;
    QLabel* ImageInfo;
    // Card readers: the two open-collector outputs.
    QGroupBox* gbVEDA;
    QGroupBox* gbOK1;
    QLabel* Label25;
    // Entries carry their mode number as item data, so a mode is read and selected by that number
    // and not by its row.
    QComboBox* cbModeOK1;
    QCheckBox* cbOK1;
    QLabel* lbValue_1_OK1;
    QLineEdit* teValue_1_OK1;
    QLabel* lbValue_2_OK1;
    QLineEdit* teValue_2_OK1;
    QGroupBox* gbOK2;
    QLabel* Label26;
    QComboBox* cbModeOK2;
    QCheckBox* cbOK2;
    QLabel* lbValue_1_OK2;
    QLineEdit* teValue_1_OK2;
    QLabel* lbValue_2_OK2;
    QLineEdit* teValue_2_OK2;
    // Fuelling controllers.
    QGroupBox* gbVRFC;
    QLabel* Label7;
    QComboBox* cbDevMode;
    QLabel* Label1;
    QComboBox* cbTRK_USS;
    QLabel* lbModeKlapan;
    QComboBox* cbKlapan_Mode;
    QLabel* LabDamp;
    QComboBox* cbDamp;
    QLabel* Label4;
    // Numeric settings in line edits travel as the typed text. Reading the page neither parses nor
    // checks them, so an empty field arrives as an empty string.
    QLineEdit* edPeriod_Off;
    QLabel* Label21;
    QLineEdit* edPeriod_Enable;
    QLabel* Label2;
    QLineEdit* edEnPerDriver;
    QLabel* Label13;
    QLineEdit* edLevel_beg;
    QLabel* Label22;
    QLineEdit* edCoeff_I_L;
    QLabel* lbLitrsKlapan;
    QLineEdit* edLitrsKlapan;
    QGroupBox* gbUSS;
    QLabel* Label9;
    Panel* Panel3;  // pulse counter
    QLabel* Label12;
    Panel* Panel4;  // litres
    QGroupBox* agbShift;
    QLabel* Label15;
    // The three shift pickers are exchanged as whole minutes since midnight, and they are filled
    // together with their signals blocked.
    QTimeEdit* ShiftBegin;
    QLabel* Label23;
    QTimeEdit* ShiftEnd;
    QLabel* Label24;
    QTimeEdit* ShiftTime;
    QGroupBox* gbSetTime;
    Panel* pTime;
    QComboBox* cbTimeZone;
    QPushButton* btSetTime;
    QCheckBox* cbSetSave;
    QPushButton* btClearLog;
    // Identifier string of the fuelling controller.
    QLabel* Label31;
    QLineEdit* teUserString;
    // Magnetic tag reader.
    QLabel* lbId_M;
    Panel* pId_M;
    QGroupBox* gbIdWrite;
    Panel* pPre_Id;
    QLineEdit* teId_Wr;
    QPushButton* btId_M_write;
    QCheckBox* cbIncrement;
    QCheckBox* cbAutoWrite;
    Indicator* shIdOk;
    QPushButton* btSaveConfig;
};

}  // namespace zr::gui
