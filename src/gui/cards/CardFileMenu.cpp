/*
 * Carries out the card list's file commands, each started by a menu action or a direct call.
 * Opening goes from a path to bytes, then to parsed cells and records, and only after that into
 * the model, so a failed step leaves the listed cards alone. Before a list is replaced or saved,
 * the open cell edit is finished, so that the unsaved-edits check and the written file include it.
 * The device type selects file names and how rows are read, and the dialogs share one remembered
 * folder.
 */
#include "gui/cards/CardFileMenu.h"

#include <QAction>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

#include "core/app/Language.h"
#include "core/cards/CardFileNames.h"
#include "core/cards/CardListFile.h"
#include "core/cards/CardNumber.h"
#include "core/cards/ProList.h"
#include "core/cards/TextList.h"
#include "core/link/DeviceType.h"
#include "core/platform/AtomicFile.h"
#include "gui/app/TForm1.h"
#include "gui/cards/CardDeviceState.h"
#include "gui/cards/CardListModel.h"
#include "gui/cards/CardTableView.h"
#include "gui/cards/CardsPage.h"
#include "gui/config/SettingsPage.h"

namespace zr::gui {

using namespace cards;
using app::tr2;

namespace {

// The language is looked up at each call, so texts follow a change of language while the program
// runs.
QString chosen(const char* ru, const char* en) {
    return QString::fromUtf8(tr2(ru, en));
}

// Paths travel as UTF-8 both ways, whatever the system's 8-bit code page.
QString pathText(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return QString::fromUtf8(reinterpret_cast<const char*>(text.data()),
                             static_cast<qsizetype>(text.size()));
}

// The path a message names: the whole of it, so that the user finds the file.
QString fullPathText(const std::filesystem::path& path) {
    // If the absolute path cannot be formed, the path is shown as given. Normalizing works on the
    // text alone: "/a/b/../c.csv" is shown as "/a/c.csv".
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(path, ec);
    return pathText(ec ? path : full.lexically_normal());
}

// The reverse of pathText(). Going through char8_t makes the path class read the bytes as UTF-8;
// plain char would be read in the system's code page on Windows.
std::filesystem::path pathOf(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.constData()),
                                               static_cast<std::size_t>(utf8.size())));
}

QString runDialog(QWidget* parent, const FileDialogRequest& r) {
    return r.save ? QFileDialog::getSaveFileName(parent, r.title, r.proposed, r.filter)
                  : QFileDialog::getOpenFileName(parent, r.title, r.proposed, r.filter);
}

}  // namespace

// The dialog function holds a reference to the form, as do the members, so the form, model and
// device state must outlive this object. askYesNo is left unset here; until it is set,
// mayReplaceList() refuses to replace a list with unsaved edits.
CardFileMenu::CardFileMenu(TForm1& form, CardListModel& model, CardDeviceState& device,
                           QObject* parent)
    : QObject(parent),
      chooseFile([&form](const FileDialogRequest& r) { return runDialog(&form, r); }),
      showWarning(errorBoxOver(&form)),
      form_(form),
      model_(model),
      device_(device),
      folder_(pathText(form.programFolder())) {
    const MainMenuUi& m = form.menu;
    connect(m.OpenCardList1, &QAction::triggered, this, &CardFileMenu::openDefault);
    connect(m.N2, &QAction::triggered, this, &CardFileMenu::openChosen);
    connect(m.txtVRFC1, &QAction::triggered, this, &CardFileMenu::openTextList);
    connect(m.N7, &QAction::triggered, this, &CardFileMenu::append);
    connect(m.SaveCardList1, &QAction::triggered, this, &CardFileMenu::saveDefault);
    connect(m.SaveCards1, &QAction::triggered, this, &CardFileMenu::saveChosen);
    connect(m.Open1, &QAction::triggered, this, &CardFileMenu::openProList);
    connect(m.Save1, &QAction::triggered, this, &CardFileMenu::saveProList);
}

bool CardFileMenu::fuel() const {
    return link::familyOf(device_.typeCode) == link::Family::FuelController;
}

int CardFileMenu::defaultFormat() const {
    return defaultCardFormat(form_.settingsPage->ui.cbCardFormat->currentIndex(), device_.typeCode);
}

std::filesystem::path CardFileMenu::programFile(const char* name) const {
    return form_.programFolder() / name;
}

// mustExist only selects the message for a missing file: the plain "does not exist" box when true,
// the general box with path and system reason when false. Both return nullopt. An existing empty
// file is a success with an empty string, and callers deal with that themselves.
std::optional<std::string> CardFileMenu::readFile(const std::filesystem::path& path,
                                                  bool mustExist) {
    std::error_code ec;
    if (mustExist && !std::filesystem::exists(path, ec)) {
        showWarning(chosen("Ошибка", "Error"), chosen("Файл не существует", "File does not exist"));
        return std::nullopt;
    }
    std::string bytes;
    // errno is cleared so that an error left by an earlier call is not reported as the reason for
    // this one.
    errno = 0;
    if (std::filesystem::is_directory(path, ec) || !platform::readWholeFile(path, bytes)) {
        // A folder is never passed to readWholeFile(), so errno may still be 0 here. The reason is
        // then EISDIR for a folder and EIO for anything else.
        const int error =
            errno != 0 ? errno : (std::filesystem::is_directory(path, ec) ? EISDIR : EIO);
        showWarning(chosen("Ошибка", "Error"),
                    chosen("Не удалось открыть файл \"%1\": %2", "Cannot open file \"%1\": %2")
                        .arg(pathText(path), QString::fromLocal8Bit(std::strerror(error))));
        return std::nullopt;
    }
    return bytes;
}

// The error box has already been shown when this returns false, so callers just stop. They must
// not mark edits as saved or log success in that case.
bool CardFileMenu::writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::string error;
    if (platform::writeFileAtomically(path, bytes, &error)) return true;
    showWarning(chosen("Ошибка", "Error"),
                chosen("Не удалось записать файл \"%1\": %2", "Cannot write file \"%1\": %2")
                    .arg(pathText(path), QString::fromStdString(error)));
    return false;
}

void CardFileMenu::emptyFileBox() {
    showWarning(chosen("Ошибка", "Error"), chosen("Файл пустой", "File is empty"));
}

// An empty result means cancelled, and folder_ then stays as it was. With folder_ "/data" and name
// "list.csv" the dialog proposes "/data/list.csv"; if the user picks "/tmp/b.csv", the next
// dialog, for opening or saving, starts in "/tmp".
QString CardFileMenu::chosenPath(bool save, const char* ruTitle, const char* enTitle,
                                 const QString& filter, const QString& name) {
    FileDialogRequest r;
    r.save = save;
    r.title = chosen(ruTitle, enTitle);
    r.filter = filter;
    r.proposed = folder_ + "/" + name;
    const QString path = chooseFile ? chooseFile(r) : QString();
    if (!path.isEmpty()) folder_ = QFileInfo(path).absolutePath();
    return path;
}

std::optional<CardListFile> CardFileMenu::loadCardListFile(const std::filesystem::path& path,
                                                           bool mustExist) {
    const auto bytes = readFile(path, mustExist);
    if (!bytes) return std::nullopt;
    auto file = readCardListFile(*bytes);
    if (!file) emptyFileBox();
    // The open cell is finished before the caller looks at the model: openCardListFile() then sees
    // that edit as unsaved, and append() counts the list's final size.
    form_.cardsPage->ui.Family->finishEditing();
    return file;
}

// The file is read and parsed before the user is asked about unsaved edits, so no question is put
// for a file that could not be used. Titles and cards change only after both steps succeed.
void CardFileMenu::openCardListFile(const std::filesystem::path& path, bool mustExist,
                                    const QString& message) {
    const auto file = loadCardListFile(path, mustExist);
    if (!file || !mayReplaceList()) return;
    // A title the file leaves empty does not blank the column; the header keeps its current text.
    for (int c = 0; c < kCardColumns; ++c) {
        const std::string& title = file->titles[static_cast<std::size_t>(c)];
        if (!title.empty()) model_.setHeaderData(c, Qt::Horizontal, QString::fromStdString(title));
    }
    ImportedCards imported = recordsFromFile(*file, fuel());
    // Only the cards are moved out. The skipped rows stay in `imported` for logSkipped(), and the
    // count in the message comes from the model, as the moved list can no longer give it.
    model_.loadList(std::move(imported.cards));
    form_.cardsPage->fitColumnsToTitles();
    form_.log().success(message.arg(model_.size()).toStdString());
    logSkipped(imported);
}

// With no askYesNo function the answer is no, so unsaved edits are not dropped without consent.
bool CardFileMenu::mayReplaceList() {
    if (!model_.hasUnsavedEdits()) return true;
    return askYesNo &&
           askYesNo(chosen("Открыть список", "Open list"),
                    chosen("В списке карт есть несохранённые изменения. Заменить список картами "
                           "из файла?",
                           "The card list has unsaved changes. Replace it with the cards from "
                           "the file?"));
}

void CardFileMenu::logSkipped(const ImportedCards& imported) {
    if (!imported.skipped.empty()) form_.log().error(skippedRowsText(imported.skipped));
}

void CardFileMenu::openDefault() {
    // This message has only ever been Russian.
    openCardListFile(programFile(cardListFileNames(device_.typeCode).defaultName), false,
                     QString::fromUtf8("Считали %1 карт"));
}

void CardFileMenu::openChosen() {
    const auto names = cardListFileNames(device_.typeCode);
    const QString path = chosenPath(false, "Открыть список водителей", "Open driver list",
                                    names.filter, names.defaultName);
    if (!path.isEmpty())
        openCardListFile(pathOf(path), true, chosen("Считали %1 карт", "Read %1 cards"));
}

// Nothing listed is replaced, so mayReplaceList() is not asked. The room left is the limit given
// to recordsFromFile(): with kMaxCards - 3 cards listed it is 3, and in a full list it is 0.
void CardFileMenu::append() {
    const auto names = cardListFileNames(device_.typeCode);
    // The first append finds appendFilter_ empty and takes the device type's names. Later ones for
    // a tag reader keep the stored filter and file name, while other types take theirs anew each
    // time.
    const bool keepLast = device_.typeCode == link::kTypeTagReader && !appendFilter_.isEmpty();
    if (!keepLast) {
        appendFilter_ = names.filter;
        appendName_ = names.defaultName;
    }
    const QString path = chosenPath(false, "Добавить в список водителей", "Append driver list",
                                    appendFilter_, appendName_);
    if (path.isEmpty()) return;
    // Stored only after a file was chosen, so cancelling does not alter the proposed name. The
    // folder part is already in folder_.
    appendName_ = QFileInfo(path).fileName();
    const auto file = loadCardListFile(pathOf(path), true);
    if (!file) return;
    // The cards already listed stay as they are, hidden bits included; the file's cards
    // follow them, as many as the list has room for.
    const ImportedCards imported = recordsFromFile(*file, fuel(), kMaxCards - model_.size());
    model_.append(imported.cards);
    logSkipped(imported);
}

bool CardFileMenu::saveTo(const std::filesystem::path& path) {
    form_.cardsPage->ui.Family->finishEditing();
    CardCells titles;
    for (int c = 0; c < kCardColumns; ++c)
        titles[static_cast<std::size_t>(c)] =
            model_.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().toStdString();
    // The edit count is taken before the write, so that markSaved() refers to the state that went
    // into the file and a later edit would still count as unsaved.
    const std::uint64_t edits = model_.editCount();
    // A failed write returns before markSaved(), so the list still counts as unsaved and a later
    // open asks first.
    if (!writeFile(path, writeCardListFile(titles, model_.list()))) return false;
    model_.markSaved(edits);
    form_.log().success(chosen("Сохранили %1 карт в %2", "Saved %1 cards to %2")
                            .arg(model_.size())
                            .arg(fullPathText(path))
                            .toStdString());
    return true;
}

// Worked out at each call from the current device type, so the path can change when another device
// or family is selected.
std::filesystem::path CardFileMenu::defaultFile() const {
    return programFile(cardListFileNames(device_.typeCode).defaultName);
}

bool CardFileMenu::saveDefault() {
    return saveTo(defaultFile());
}

void CardFileMenu::saveChosen() {
    const auto names = cardListFileNames(device_.typeCode);
    const QString path = chosenPath(true, "Сохранить список водителей", "Save driver list",
                                    names.filter, names.defaultName);
    // The ending is settled on the UTF-8 text before it becomes a path, so the success message
    // names the file actually written.
    if (!path.isEmpty()) saveTo(pathOf(QString::fromStdString(withCsvEnding(path.toStdString()))));
}

// Unlike the card list files, an empty text file is reported in the log and not in a box. That
// check comes before finishEditing(), so an empty file leaves even an open cell editor alone.
void CardFileMenu::openTextList() {
    const QString path =
        chosenPath(false, "Открыть файл .txt", "Open .txt file", kTextListFilter, kTextListName);
    if (path.isEmpty()) return;
    const auto bytes = readFile(pathOf(path), true);
    if (!bytes) return;
    if (bytes->empty()) {
        form_.log().error(tr2("Файл пустой", "File is empty"));
        return;
    }
    form_.cardsPage->ui.Family->finishEditing();
    if (!mayReplaceList()) return;
    ImportedCards imported = readTextList(*bytes, fuel(), defaultFormat());
    model_.loadList(std::move(imported.cards));
    // The imported list's size also becomes the device card count. Opening a card list file or the
    // server software's list leaves that count unchanged.
    device_.deviceCardCount = model_.size();
    form_.log().info(tr2("Чтение списка из файла", "Reading list from file"));
    logSkipped(imported);
}

void CardFileMenu::openProList() {
    const auto bytes = readFile(programFile(kProListFile), false);
    if (!bytes) return;
    // Until this run has saved the list, nullopt leaves the separator for readProList() to settle;
    // afterwards ';' is passed explicitly.
    const auto lines =
        readProList(*bytes, proSeparatorFixed_ ? std::optional<char>(';') : std::nullopt);
    if (!lines) {
        emptyFileBox();
        return;
    }
    form_.cardsPage->ui.Family->finishEditing();
    if (!mayReplaceList()) return;
    ImportedCards imported = recordsFromProList(*lines, defaultFormat());
    model_.loadList(std::move(imported.cards));
    // This message has only ever been Russian.
    form_.log().success(QString::fromUtf8("Считали %1 карт").arg(model_.size()).toStdString());
    logSkipped(imported);
}

void CardFileMenu::saveProList() {
    form_.cardsPage->ui.Family->finishEditing();
    const auto path = programFile(kProListFile);
    // The separator is fixed only after a successful write. A failed one leaves the file's
    // separator open, as the file may still be the one that was there before.
    if (!writeFile(path, writeProList(model_.list()))) return;
    proSeparatorFixed_ = true;
    // Names and numbers only: the list's other fields are not in this file, so what the
    // list holds stays unsaved. This message has only ever been Russian.
    form_.log().success(QString::fromUtf8("Сохранили %1 карт в %2")
                            .arg(model_.size())
                            .arg(fullPathText(path))
                            .toStdString());
}

}  // namespace zr::gui
