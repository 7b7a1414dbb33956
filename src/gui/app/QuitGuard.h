#pragma once

#include <QObject>
#include <QString>
#include <functional>

namespace zr::gui {

class TForm1;

// What the user answers when the program is about to end with work not saved.
enum class QuitAnswer { Save, Discard, Cancel };

// The program does not end (closing the window, "Exit", a language switch) while the
// card list or the settings page holds edits not saved, without asking first: save,
// discard or stay. Save writes the card list to the family's card list file in the
// program folder, as "Save" (Ctrl+S) does, and the settings to the device, as
// btSaveConfig does; the program ends only when every save succeeded.
class QuitGuard : public QObject {
    Q_OBJECT
  public:
    explicit QuitGuard(TForm1& form);

    // Asks the question; tests put their own answer in its place.
    std::function<QuitAnswer(const QString& title, const QString& text)> ask;

    // Runs `end` once nothing unsaved stands in its way: at once when nothing is
    // unsaved, after the question otherwise, after the saves when the user chose to
    // save (the settings write ends on the device thread); never after Cancel or a
    // save that failed. Asked again while a save runs, it asks anew.
    void whenSafeToEnd(std::function<void()> end);
    // True only while `end` runs: the window closes then without asking again.
    bool ending() const { return ending_; }

    // The question's text for what is unsaved now; empty when nothing is.
    QString unsavedText() const;

  private:
    void settingsSaved(bool written);
    void finish(const std::function<void()>& end);

    TForm1& form_;
    std::function<void()> waiting_;  // ends the program when the settings write succeeds
    bool ending_ = false;
};

}  // namespace zr::gui
