/*
 * Links the read and write buttons of the cards page to the card exchange on the device thread and
 * brings the results back into the list. A click prepares its request on the window thread, leaves
 * it in the shared Inbox and raises it at the controller. The handler there takes what it needs
 * under the lock, talks to the device without it, and posts the result to applyRead or applyWrite
 * on the window thread. Check boxes and the list's state are mirrored into the Inbox, so the
 * handlers read no widgets. An edit count travels with each request, so that later edits are
 * neither replaced nor marked as saved.
 */
#include "gui/cards/CardTransferControl.h"

#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>
#include <mutex>
#include <optional>
#include <utility>

#include "core/app/Language.h"
#include "core/cards/CardListHeader.h"
#include "core/cards/SurnameMode.h"
#include "core/config/ConnectionGuard.h"
#include "gui/app/DeviceController.h"
#include "gui/app/OnWindowThread.h"
#include "gui/app/SessionProgress.h"
#include "gui/app/TForm1.h"
#include "gui/cards/CardDeviceState.h"
#include "gui/cards/CardListModel.h"
#include "gui/cards/CardTableView.h"
#include "gui/cards/CardsPage.h"
#include "gui/services/ProtectionController.h"

namespace zr::gui {

using namespace cards;

// What the device thread takes from the window when a request is served: the check
// boxes as they stand, and the write prepared by the last press of the button.
struct CardTransferControl::Inbox {
    // Owns copies of all that the write needs, so the user can go on editing the list during the
    // transfer.
    struct Write {
        std::vector<CardImage> images;
        bool surnames = false;
        protection::PasswordContext password;
        std::uint64_t edits = 0;  // the list's edit count when the images were made
    };
    // Guards all the other fields, since the window thread fills them and the device thread
    // empties them.
    std::mutex mutex;
    bool oldList = false;
    bool surnamesChecked = false;
    std::optional<Write> write;
    // The list in the window as it stands: whether it holds unsaved edits, and its edit
    // count, which a read may replace.
    bool unsavedEdits = false;
    std::uint64_t edits = 0;
    // The button asked for the read (the user agreed to replace the list at
    // `editsAgreed`); otherwise the connection did.
    bool readAsked = false;
    std::uint64_t editsAgreed = 0;
};

namespace {

// The answer depends on the device connected at the moment, so each handler asks when its request
// is served.
bool supportedBy(session::DeviceSession& s) {
    const auto& id = s.identity();
    return surnamesSupported(s.state().deviceConnected, id.typeCode, id.firmwareVersion);
}

}  // namespace

CardTransferControl::CardTransferControl(TForm1& form, CardListModel& model,
                                         CardDeviceState& device, ProtectionController& protection,
                                         QObject* parent)
    : QObject(parent),
      form_(form),
      model_(model),
      device_(device),
      protection_(protection),
      inbox_(std::make_shared<Inbox>()) {
    const CardsPageUi& ui = form.cardsPage->ui;
    connect(ui.bReadCards, &QAbstractButton::clicked, this, &CardTransferControl::readClick);
    connect(ui.btSaveCards, &QAbstractButton::clicked, this, &CardTransferControl::writeClick);
    connect(ui.cbOld, &QCheckBox::toggled, this, &CardTransferControl::mirrorCheckBoxes);
    connect(ui.cbWhithFamily, &QCheckBox::toggled, this, &CardTransferControl::mirrorCheckBoxes);
    connect(&model, &CardListModel::unsavedEditsChanged, this,
            &CardTransferControl::mirrorListState);
    // The signals connected above report only later changes, so the present state is copied once,
    // before the handlers that read it are installed.
    mirrorCheckBoxes();
    mirrorListState();
    askYesNo = [&form](const QString& caption, const QString& question) {
        QMessageBox box(QMessageBox::Warning, caption, question, QMessageBox::Yes | QMessageBox::No,
                        &form);
        // With No as the default, pressing Enter at once keeps the list.
        box.setDefaultButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    };
    if (DeviceController* c = form.device()) {
        connect(ui.cbCheckReadCards, &QCheckBox::toggled, c,
                &DeviceController::setReadCardsOnConnect);
        // toggled reports only changes, so the box's present state is handed over once here.
        c->setReadCardsOnConnect(ui.cbCheckReadCards->isChecked());
        installHandlers();
    }
}

CardTransferControl::~CardTransferControl() = default;

void CardTransferControl::mirrorCheckBoxes() {
    const CardsPageUi& ui = form_.cardsPage->ui;
    std::lock_guard lock(inbox_->mutex);
    inbox_->oldList = ui.cbOld->isChecked();
    inbox_->surnamesChecked = ui.cbWhithFamily->isChecked();
}

void CardTransferControl::mirrorListState() {
    // Both values are written under one lock, so the device thread cannot pair the flag of one
    // state with the count of another.
    std::lock_guard lock(inbox_->mutex);
    inbox_->unsavedEdits = model_.hasUnsavedEdits();
    inbox_->edits = model_.editCount();
}

void CardTransferControl::installHandlers() {
    DeviceController* c = form_.device();
    // The handlers capture no bare this: the shared pointer keeps the Inbox alive for as long as a
    // handler holds it, and self is used only in the calls posted to the window thread.
    const QPointer<QObject> self(this);
    const std::shared_ptr<Inbox> inbox = inbox_;
    c->setRequestHandler(link::WorkerRequest::ReadCards, [self, inbox](session::DeviceSession& s) {
        link::LinkState& state = s.state();
        ReadCardsInput in;
        std::uint64_t editsReplaced = 0;
        bool passedOver = false;
        {
            std::lock_guard lock(inbox->mutex);
            in.oldList = inbox->oldList;
            in.surnameMode = inbox->surnamesChecked;
            // Read and reset in one step, so that a later read on connection is not taken for one
            // the user agreed to.
            const bool asked = std::exchange(inbox->readAsked, false);
            // The read at connection would replace what the user has not saved.
            passedOver = !asked && inbox->unsavedEdits;
            // A requested read keeps the count the user agreed to. If that was 12 and a cell is
            // edited before the request is served, the list stands at 13, and applyRead sees the
            // difference from 12.
            editsReplaced = asked ? inbox->editsAgreed : inbox->edits;
        }
        // Leaves before linkIdle is changed and before the device is asked for anything.
        if (passedOver) {
            s.events().error(
                app::tr2("В списке карт есть несохранённые изменения: чтение карт при подключении "
                         "пропущено",
                         "The card list has unsaved changes: reading the cards on connection was "
                         "skipped"));
            return;
        }
        state.linkIdle = false;
        in.surnamesSupported = supportedBy(s);
        // A device that stores no surnames reads without them whatever the box says.
        if (!in.surnamesSupported) in.surnameMode = false;
        SessionProgress progress(s.events(), state);
        ReadCardsResult r = readCardList(s.link(), s.clock(), s.events(), progress, in);
        state.linkIdle = true;
        onWindowThread(self, [self, r = std::move(r), editsReplaced] {
            static_cast<CardTransferControl*>(self.data())->applyRead(r, editsReplaced);
        });
    });
    c->setRequestHandler(link::WorkerRequest::WriteCards, [self, inbox](session::DeviceSession& s) {
        link::LinkState& state = s.state();
        std::optional<Inbox::Write> write;
        {
            std::lock_guard lock(inbox->mutex);
            // Swapping empties the Inbox, so a prepared write is sent once; a request that finds
            // none ends below without touching the link.
            write.swap(inbox->write);
        }
        if (!write) return;
        state.linkIdle = false;
        WriteCardsInput in;
        in.surnamesSupported = supportedBy(s);
        in.surnameMode = write->surnames;
        in.images = std::move(write->images);
        protection::PasswordContext password = write->password;
        const std::uint64_t editsWritten = write->edits;
        // The password context was made on the window thread at the click; whether protection is
        // supported is filled in from the link state when the request is served.
        password.protectionSupported = state.protectionSupported;
        SessionProgress progress(s.events(), state);
        SaveCardsResult r = saveCardList(s.link(), s.clock(), s.events(), progress, in, password);
        // The device may be slow to answer polls while it stores the list.
        s.setMissBudget(15);
        state.linkIdle = true;
        onWindowThread(self, [self, r, editsWritten] {
            static_cast<CardTransferControl*>(self.data())->applyWrite(r, editsWritten);
        });
    });
}

void CardTransferControl::readClick() {
    DeviceController* c = form_.device();
    if (!config::requireConnected(c && c->state().deviceConnected, form_.log())) return;
    // Stores the text of an open editor first, so that it counts in the test for unsaved edits
    // below.
    form_.cardsPage->ui.Family->finishEditing();
    // The question appears only when there is something to lose, and a missing askYesNo counts as
    // No.
    if (model_.hasUnsavedEdits() &&
        !(askYesNo &&
          askYesNo(QString::fromUtf8(app::tr2("Считать карты", "Read cards")),
                   QString::fromUtf8(app::tr2(
                       "В списке карт есть несохранённые изменения. Заменить список списком "
                       "из прибора?",
                       "The card list has unsaved changes. Replace it with the list from the "
                       "device?")))))
        return;
    mirrorCheckBoxes();
    {
        // Filled before the request is raised; otherwise the handler could run first and treat
        // this as a read on connection.
        std::lock_guard lock(inbox_->mutex);
        inbox_->readAsked = true;
        inbox_->editsAgreed = model_.editCount();
    }
    c->raise(link::WorkerRequest::ReadCards);
}

void CardTransferControl::writeClick() {
    DeviceController* c = form_.device();
    if (!config::requireConnected(c && c->state().deviceConnected, form_.log())) return;
    form_.cardsPage->ui.Family->finishEditing();
    // Surnames are sent only if the box is checked and the device supports them.
    const bool surnames =
        form_.cardsPage->ui.cbWhithFamily->isChecked() && device_.surnamesSupported;
    // Works on a copy, which goes back to the model below, so that the table shows the list as it
    // was prepared for the device.
    CardList list = model_.list();
    Inbox::Write write;
    write.images = prepareCardImages(list, surnames);
    write.surnames = surnames;
    write.password = protection_.passwordContext();
    warnAboutLimits(list, form_.log());
    device_.deviceCardCount = list.size();
    model_.replaceList(std::move(list));
    // replaceList leaves the count alone, and images and count are taken within one call on the
    // window thread, so the count stands for exactly the cards in the images.
    write.edits = model_.editCount();
    {
        std::lock_guard lock(inbox_->mutex);
        inbox_->write = std::move(write);
    }
    c->raise(link::WorkerRequest::WriteCards);
}

void CardTransferControl::applyRead(const ReadCardsResult& r, std::uint64_t editsReplaced) {
    const CardsPageUi& ui = form_.cardsPage->ui;
    // A changed box emits toggled, which carries the new state into the Inbox as well.
    ui.cbWhithFamily->setChecked(r.surnameMode);
    if (r.headerRead) {
        device_.deviceCardCount = r.numberRead;
        // A missing write time clears the label, so that the time of an earlier list does not stay
        // beside this one.
        ui.lbTimeCreateListCards->setText(
            r.writeTime ? QString::fromUtf8(app::tr2("Время записи карт в прибор:  ",
                                                     "Card write time to device:  ")) +
                              QString::fromStdString(headerTimeText(*r.writeTime))
                        : QString());
    }
    app::Log& log = form_.log();
    // The list is replaced only when the header was read and the checksum matched. Without a
    // header, the list, the count and the time label all stay as they were.
    if (r.headerRead && !r.checksumMatched) {
        // Part of a list would pass for the whole of it: the window keeps its own.
        log.error(app::tr2("Список карт в окне оставлен: список прибора считан не полностью",
                           "The card list in the window was kept: the device's list was not "
                           "read completely"));
    } else if (r.headerRead) {
        ui.Family->finishEditing();
        // Both conditions are needed. Unsaved edits at the agreed count may be replaced, as the
        // user consented; a list edited and then saved during the read has a new count but nothing
        // to lose, and is replaced too.
        if (model_.hasUnsavedEdits() && model_.editCount() != editsReplaced) {
            log.error(
                app::tr2("Список карт изменён во время чтения и оставлен; считайте карты "
                         "снова, чтобы заменить его",
                         "The card list was edited during the read and was kept; read "
                         "the cards again to replace it"));
        } else {
            model_.loadList(r.cards);
        }
    }
    // Sent whatever became of the list, so a listener has to look at the result itself.
    emit readApplied(r);
}

void CardTransferControl::applyWrite(const SaveCardsResult& r, std::uint64_t editsWritten) {
    protection_.unlocked(r.unlock);
    // Without an attempt the write result says nothing about surnames, so the user's choice in the
    // box stays.
    if (r.attempted()) form_.cardsPage->ui.cbWhithFamily->setChecked(r.write.surnameMode);
    // A failed write leaves the unsaved state alone, and a successful one clears it only if the
    // list was not edited during the transfer.
    if (r.write.written) model_.markSaved(editsWritten);
    emit writeApplied(r);
}

}  // namespace zr::gui
