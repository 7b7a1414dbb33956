#pragma once

#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zr::gui {

// The controls of the Protection page, by the names the protection code uses.
struct ProtectionPageUi {
    QLabel* lbParole;
    QLineEdit* teParole;
    QCheckBox* cbViewParole;
    QPushButton* btRandom;
    QLabel* Label27;
    QComboBox* cbLevelDefence;
    QPushButton* btSetParole;
    QPushButton* btEraseParole;
    QLabel* Label28;
    QLineEdit* tePath;
    QGroupBox* gbErase;
    QLabel* Label29;
    QLineEdit* teReq;
    QPushButton* btRequest;
    QPushButton* btCopyReq;
    QLabel* Label30;
    QLineEdit* teAkn;
    QPushButton* btInsertHash;
    QPushButton* btHashErase;
    QPushButton* Button4;
    QPushButton* btReadUserString;
    QPushButton* btWriteUserString;
};

// Page "TabSheet1": the device password and its recovery, the folder of password
// files and the identifier string buttons.
class ProtectionPage : public QWidget {
    Q_OBJECT
  public:
    explicit ProtectionPage(QWidget* parent = nullptr);
    ProtectionPageUi ui;

    // Asks the user for a folder, starting at `start`; an empty result means cancelled.
    // The folder dialog by default; tests answer it themselves.
    std::function<QString(const QString& start)> chooseFolder;

  signals:
    // The password folder as the user left it in `tePath`: chosen in the dialog or typed.
    void passwordFolderEdited(const QString& folder);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void tePathClick();
};

}  // namespace zr::gui
