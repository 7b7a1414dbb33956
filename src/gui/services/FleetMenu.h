#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>
#include <filesystem>
#include <functional>
#include <optional>

#include "core/fleet/Backup.h"
#include "core/fleet/ContentDifferences.h"
#include "core/fleet/Provisioning.h"
#include "gui/widgets/WarningBox.h"

class QAction;
class QLabel;
class QTableWidget;

namespace zr::gui {

class TForm1;

// The differences between a backup and the connected device, one row each: what differs,
// the backup's value, the device's.
class DifferencesWindow : public QDialog {
    Q_OBJECT
  public:
    explicit DifferencesWindow(QWidget* parent);
    void show(const fleet::ContentDifferences& d, const QString& backupFolder);

    QLabel* summary;
    QTableWidget* table;
};

// The File menu's backup items for the connected device: "Back up the device..." saves a
// backup folder under a folder the user chooses, "Restore from a backup..." writes one
// back and reads everything back to check it, "Compare with a backup..." reads the device
// and shows what differs. All three run on the device thread as one long operation with
// the progress bar; their reports go to the log panel.
class FleetMenu : public QObject {
    Q_OBJECT
  public:
    explicit FleetMenu(TForm1& form);

    QAction* backupAction;
    QAction* restoreAction;
    QAction* compareAction;

    void backupClick();
    void restoreClick();
    void compareClick();

    DifferencesWindow* differencesWindow() const { return differences_; }

    // The folder dialog, the restore question and error boxes; tests put their own here.
    std::function<QString(const QString& title, const QString& start)> chooseFolder;
    std::function<bool(const QString& question)> askYesNo;
    ShowWarning showWarning;

  signals:
    // Each operation ended and its report was shown.
    void backedUp(bool complete);
    void restored(zr::fleet::WriteOutcome outcome);
    void compared(bool equal);

  private:
    bool ready();
    // With a device ready, the folder the user chooses (empty: none, or cancelled).
    QString folderForDevice(const QString& title);
    // The backup chosen for the connected device: a backup folder, or a folder holding
    // the device's backup by its type and serial. nullopt when the user cancelled or the
    // backup cannot be used (told).
    std::optional<fleet::LoadedBackup> chooseBackup(const QString& title);
    void showResult(const QString& text, int colour);

    TForm1& form_;
    QString lastFolder_;
    QPointer<DifferencesWindow> differences_;
};

}  // namespace zr::gui
