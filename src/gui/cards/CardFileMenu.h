#pragma once

#include <QObject>
#include <QString>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "core/cards/CardListFile.h"
#include "core/cards/ImportedCards.h"
#include "gui/widgets/WarningBox.h"

namespace zr::gui {

class CardListModel;
class TForm1;
struct CardDeviceState;

// What a file dialog is asked to show.
struct FileDialogRequest {
    bool save = false;
    QString title;
    QString filter;    // "description (patterns)"
    QString proposed;  // the file name the dialog starts with, with its folder
};

// The card list's file commands of the main menu: the family's card list file in the
// program folder, a chosen card list file (open, append, save), a text list, and the
// server software's list. None of them talks to the device. A file that is missing or
// cannot be read says so in an error box and changes nothing.
class CardFileMenu : public QObject {
    Q_OBJECT
  public:
    CardFileMenu(TForm1& form, CardListModel& model, CardDeviceState& device, QObject* parent);

    // Tests put their own in place of the dialogs and the error box. An empty name is a
    // cancelled dialog.
    std::function<QString(const FileDialogRequest&)> chooseFile;
    ShowWarning showWarning;
    // Asked before a file replaces a list that holds unsaved edits; true replaces it.
    std::function<bool(const QString& caption, const QString& question)> askYesNo;

    void openDefault();
    void openChosen();
    void openTextList();
    void append();
    // The family's card list file in the program folder, as "Save" (Ctrl+S) writes it.
    std::filesystem::path defaultFile() const;
    bool saveDefault();
    void saveChosen();
    void openProList();
    void saveProList();

  private:
    // Whether the list may give way to the cards of a file: at once when it holds no
    // unsaved edits, else when the user says so.
    bool mayReplaceList();
    std::filesystem::path programFile(const char* name) const;
    std::optional<std::string> readFile(const std::filesystem::path& path, bool mustExist);
    bool writeFile(const std::filesystem::path& path, const std::string& bytes);
    void emptyFileBox();
    // The file read and split into cells, or nullopt after the error box that says why.
    std::optional<cards::CardListFile> loadCardListFile(const std::filesystem::path& path,
                                                        bool mustExist);
    void openCardListFile(const std::filesystem::path& path, bool mustExist,
                          const QString& message);
    bool saveTo(const std::filesystem::path& path);
    QString chosenPath(bool save, const char* ruTitle, const char* enTitle, const QString& filter,
                       const QString& name);
    bool fuel() const;
    int defaultFormat() const;
    // The rows a file left out, named in one red line.
    void logSkipped(const cards::ImportedCards& imported);

    TForm1& form_;
    CardListModel& model_;
    CardDeviceState& device_;
    QString folder_;  // where the dialogs open: the folder of the last file chosen
    // The append dialog of the tag reader keeps the filter and name of its last use.
    QString appendFilter_;
    QString appendName_;
    // Once this run has written the server software's list, its separator is ";".
    bool proSeparatorFixed_ = false;
};

}  // namespace zr::gui
