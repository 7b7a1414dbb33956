/*
 * Builds the page's controls, each with its object name, and lays them out in nested grids; it
 * sends nothing to a device itself. Button handlers are connected from outside through the public
 * `ui`, while the folder field is handled here. A folder reaches listeners by one signal,
 * passwordFolderEdited, along two routes: typing ends in editingFinished, and a left click goes
 * through eventFilter to tePathClick and the chooser. The controls are created without a parent
 * and get an owner only when a layout takes them.
 */
#include "gui/services/ProtectionPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include "gui/app/DesignedCaptions.h"
#include "gui/widgets/Named.h"

namespace zr::gui {

ProtectionPage::ProtectionPage(QWidget* parent) : QWidget(parent) {
    setObjectName("TabSheet1");
    ui.lbParole = named<QLabel>("lbParole");
    ui.teParole = named<QLineEdit>("teParole");
    // The limit also cuts text that the program sets: of ten characters the first eight stay.
    ui.teParole->setMaxLength(8);
    ui.teParole->setFixedWidth(110);
    ui.cbViewParole = named<QCheckBox>("cbViewParole");
    ui.btRandom = named<QPushButton>("btRandom");
    ui.Label27 = named<QLabel>("Label27");
    ui.cbLevelDefence = named<QComboBox>("cbLevelDefence");
    addDesignedItems(ui.cbLevelDefence);
    ui.btSetParole = named<QPushButton>("btSetParole");
    ui.btEraseParole = named<QPushButton>("btEraseParole");
    ui.Label28 = named<QLabel>("Label28");
    ui.tePath = named<QLineEdit>("tePath");
    // QLineEdit has no signal for a click, so the page watches the field's events.
    ui.tePath->installEventFilter(this);
    // Return or loss of focus raises editingFinished; setText does not, which is why tePathClick
    // emits the signal on its own.
    connect(ui.tePath, &QLineEdit::editingFinished, this,
            [this] { emit passwordFolderEdited(ui.tePath->text()); });

    ui.gbErase = named<QGroupBox>("gbErase");
    ui.Label29 = named<QLabel>("Label29");
    ui.teReq = named<QLineEdit>("teReq");
    ui.teReq->setMaxLength(32);
    ui.btRequest = named<QPushButton>("btRequest");
    ui.btCopyReq = named<QPushButton>("btCopyReq");
    ui.Label30 = named<QLabel>("Label30");
    ui.teAkn = named<QLineEdit>("teAkn");
    ui.teAkn->setMaxLength(32);
    ui.btInsertHash = named<QPushButton>("btInsertHash");
    ui.btHashErase = named<QPushButton>("btHashErase");
    // No command of the device stands behind this button; it stays out of sight.
    ui.Button4 = named<QPushButton>("Button4");
    // An explicit hide outlasts the showing of the page, so placing the button in the grid below
    // does not bring it back.
    ui.Button4->hide();
    for (auto* key : {ui.teReq, ui.teAkn}) key->setMinimumWidth(300);
    // A layout makes the widgets it takes children of its own widget, so gbErase comes to own
    // these controls.
    auto* erase = new QGridLayout(ui.gbErase);
    erase->addWidget(ui.Label29, 0, 0, 1, 4);
    erase->addWidget(ui.teReq, 1, 0);
    erase->addWidget(ui.btRequest, 1, 1);
    erase->addWidget(ui.btCopyReq, 1, 2);
    erase->addWidget(ui.Label30, 2, 0, 1, 4);
    erase->addWidget(ui.teAkn, 3, 0);
    erase->addWidget(ui.btInsertHash, 3, 1);
    erase->addWidget(ui.btHashErase, 3, 2);
    erase->addWidget(ui.Button4, 3, 3);

    ui.btReadUserString = named<QPushButton>("btReadUserString");
    ui.btWriteUserString = named<QPushButton>("btWriteUserString");

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->addWidget(ui.lbParole, 0, 0);
    grid->addWidget(ui.teParole, 0, 1);
    grid->addWidget(ui.cbViewParole, 0, 2);
    grid->addWidget(ui.btRandom, 0, 3);
    grid->addWidget(ui.Label27, 1, 0);
    grid->addWidget(ui.cbLevelDefence, 1, 1, 1, 2);
    grid->addWidget(ui.btSetParole, 1, 3);
    grid->addWidget(ui.btEraseParole, 1, 4);
    grid->addWidget(ui.Label28, 2, 0);
    grid->addWidget(ui.tePath, 2, 1, 1, 4);
    grid->addWidget(ui.gbErase, 3, 0, 1, 5);
    auto* identifier = new QHBoxLayout;
    identifier->addWidget(ui.btReadUserString);
    identifier->addWidget(ui.btWriteUserString);
    identifier->addStretch();
    grid->addLayout(identifier, 4, 0, 1, 5);
    // Column 5 and row 5 hold nothing and take up the spare space, which keeps the controls packed
    // at the top left.
    grid->setColumnStretch(5, 1);
    grid->setRowStretch(5, 1);

    chooseFolder = [this](const QString& start) {
        // The dialog's title is Russian in both languages.
        return QFileDialog::getExistingDirectory(this, QString::fromUtf8("Выберите папку"), start);
    };
}

// The type is tested before the cast, since only a mouse event may be read as one. The event is
// not consumed: the field still gets its release after the chooser returns.
bool ProtectionPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui.tePath && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        tePathClick();
    return QWidget::eventFilter(watched, event);
}

void ProtectionPage::tePathClick() {
    const QString folder = chooseFolder ? chooseFolder(ui.tePath->text()) : QString();
    // A cancelled dialog and an unset chooser both give an empty folder; the old path then stays
    // and nothing is emitted.
    if (folder.isEmpty()) return;
    ui.tePath->setText(folder);
    emit passwordFolderEdited(folder);
}

}  // namespace zr::gui
