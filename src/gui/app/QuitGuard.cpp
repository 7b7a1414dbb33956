/*
 * Stands between a request to end the program and the end itself. whenSafeToEnd collects what is
 * unsaved, asks through `ask`, and then runs the given action through finish, drops it, or starts
 * the saves. The card list is saved within the call, but the settings write reports back later
 * through settingsSaved, so the action is parked in `waiting_` until then.
 */
#include "gui/app/QuitGuard.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include "core/app/Language.h"
#include "core/platform/Paths.h"
#include "gui/app/TForm1.h"
#include "gui/cards/CardFileMenu.h"
#include "gui/cards/CardListModel.h"
#include "gui/cards/CardTableView.h"
#include "gui/cards/CardsController.h"
#include "gui/cards/CardsPage.h"
#include "gui/config/SettingsController.h"

namespace zr::gui {

namespace {

QString chosen(const char* ru, const char* en) {
    return QString::fromUtf8(app::tr2(ru, en));
}

QuitAnswer askInABox(QWidget* over, const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::NoButton, over);
    // Plain text keeps characters such as < or & in a file name from being read as markup.
    box.setTextFormat(Qt::PlainText);
    QPushButton* save = box.addButton(chosen("Сохранить", "Save"), QMessageBox::AcceptRole);
    QPushButton* discard =
        box.addButton(chosen("Не сохранять", "Discard"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(chosen("Отмена", "Cancel"), QMessageBox::RejectRole);
    save->setObjectName("btQuitSave");
    discard->setObjectName("btQuitDiscard");
    cancel->setObjectName("btQuitCancel");
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == save) return QuitAnswer::Save;
    if (box.clickedButton() == discard) return QuitAnswer::Discard;
    // Escape ends up here as well, because it counts as the Cancel button, so leaving the box
    // without a choice keeps the program open.
    return QuitAnswer::Cancel;
}

}  // namespace

QuitGuard::QuitGuard(TForm1& form) : QObject(&form), form_(form) {
    ask = [over = QPointer<QWidget>(&form)](const QString& title, const QString& text) {
        return askInABox(over.data(), title, text);
    };
    connect(form.settingsController, &SettingsController::saveFinished, this,
            &QuitGuard::settingsSaved);
}

QString QuitGuard::unsavedText() const {
    // A cell still being typed into belongs to the list.
    form_.cardsPage->ui.Family->finishEditing();
    const bool cards = form_.cardsController->model().hasUnsavedEdits();
    const bool settings = form_.settingsController->hasUnsavedEdits();
    if (!cards && !settings) return {};
    QString text = chosen("Изменения не сохранены:", "These changes are not saved:") + "\n";
    if (cards)
        text += chosen("- список карт (будет сохранён в файл %1)",
                       "- the card list (Save writes it to the file %1)")
                    .arg(QString::fromStdString(
                        platform::utf8Of(form_.cardsController->files().defaultFile()))) +
                "\n";
    if (settings)
        text += chosen("- настройки прибора (будут записаны в прибор)",
                       "- the device settings (Save writes them to the device)") +
                "\n";
    return text + "\n" + chosen("Сохранить перед выходом?", "Save them before quitting?");
}

void QuitGuard::whenSafeToEnd(std::function<void()> end) {
    // A new request replaces one still waiting for its settings write, so a late result cannot run
    // the old action.
    waiting_ = nullptr;
    const QString text = unsavedText();
    if (text.isEmpty()) {
        finish(end);
        return;
    }
    switch (ask(chosen("Несохранённые изменения", "Unsaved changes"), text)) {
        case QuitAnswer::Cancel:
            return;
        case QuitAnswer::Discard:
            finish(end);
            return;
        case QuitAnswer::Save:
            break;
    }
    // The card list first: a file written at once, its failure shown in a box.
    if (form_.cardsController->model().hasUnsavedEdits() &&
        !form_.cardsController->files().saveDefault())
        return;
    // With only the card list unsaved the work is done at this point, and the end runs without
    // involving the device.
    if (!form_.settingsController->hasUnsavedEdits()) {
        finish(end);
        return;
    }
    // The settings go to the device on its thread; the end follows the result.
    if (form_.settingsController->save()) waiting_ = std::move(end);
}

void QuitGuard::settingsSaved(bool written) {
    // A settings save that nobody tied to quitting ends nothing.
    if (!waiting_) return;
    // Taken out and cleared before it is used, so the action runs at most once, and a failed write
    // leaves nothing behind that a later save could set off.
    auto end = std::move(waiting_);
    waiting_ = nullptr;
    if (!written) {
        form_.ColorLog(chosen("Программа не закрыта: настройки не записаны в прибор",
                              "The program stays open: the settings were not written to the "
                              "device"),
                       app::kLogError);
        return;
    }
    finish(end);
}

void QuitGuard::finish(const std::function<void()>& end) {
    // The flag covers just the call to `end`, and drops again in case the program is still open
    // afterwards.
    ending_ = true;
    end();
    ending_ = false;
}

}  // namespace zr::gui
