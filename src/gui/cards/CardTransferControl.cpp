#include "gui/cards/CardTransferControl.h"

#include <QCheckBox>
#include <QLabel>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>
#include <mutex>
#include <optional>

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
    struct Write {
        std::vector<CardImage> images;
        bool surnames = false;
        protection::PasswordContext password;
    };
    std::mutex mutex;
    bool oldList = false;
    bool surnamesChecked = false;
    std::optional<Write> write;
};

namespace {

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
    mirrorCheckBoxes();
    if (DeviceController* c = form.device()) {
        connect(ui.cbCheckReadCards, &QCheckBox::toggled, c,
                &DeviceController::setReadCardsOnConnect);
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

void CardTransferControl::installHandlers() {
    DeviceController* c = form_.device();
    const QPointer<QObject> self(this);
    const std::shared_ptr<Inbox> inbox = inbox_;
    c->setRequestHandler(link::WorkerRequest::ReadCards, [self, inbox](session::DeviceSession& s) {
        link::LinkState& state = s.state();
        state.linkIdle = false;
        ReadCardsInput in;
        {
            std::lock_guard lock(inbox->mutex);
            in.oldList = inbox->oldList;
            in.surnameMode = inbox->surnamesChecked;
        }
        in.surnamesSupported = supportedBy(s);
        // A device that stores no surnames reads without them whatever the box says.
        if (!in.surnamesSupported) in.surnameMode = false;
        SessionProgress progress(s.events(), state);
        ReadCardsResult r = readCardList(s.link(), s.clock(), s.events(), progress, in);
        state.linkIdle = true;
        onWindowThread(self, [self, r = std::move(r)] {
            static_cast<CardTransferControl*>(self.data())->applyRead(r);
        });
    });
    c->setRequestHandler(link::WorkerRequest::WriteCards, [self, inbox](session::DeviceSession& s) {
        link::LinkState& state = s.state();
        std::optional<Inbox::Write> write;
        {
            std::lock_guard lock(inbox->mutex);
            write.swap(inbox->write);
        }
        if (!write) return;
        state.linkIdle = false;
        WriteCardsInput in;
        in.surnamesSupported = supportedBy(s);
        in.surnameMode = write->surnames;
        in.images = std::move(write->images);
        protection::PasswordContext password = write->password;
        password.protectionSupported = state.protectionSupported;
        SessionProgress progress(s.events(), state);
        SaveCardsResult r = saveCardList(s.link(), s.clock(), s.events(), progress, in, password);
        // The device may be slow to answer polls while it stores the list.
        s.setMissBudget(15);
        state.linkIdle = true;
        onWindowThread(
            self, [self, r] { static_cast<CardTransferControl*>(self.data())->applyWrite(r); });
    });
}

void CardTransferControl::readClick() {
    DeviceController* c = form_.device();
    if (!config::requireConnected(c && c->state().deviceConnected, form_.log())) return;
    mirrorCheckBoxes();
    c->raise(link::WorkerRequest::ReadCards);
}

void CardTransferControl::writeClick() {
    DeviceController* c = form_.device();
    if (!config::requireConnected(c && c->state().deviceConnected, form_.log())) return;
    form_.cardsPage->ui.Family->finishEditing();
    const bool surnames =
        form_.cardsPage->ui.cbWhithFamily->isChecked() && device_.surnamesSupported;
    CardList list = model_.list();
    Inbox::Write write;
    write.images = prepareCardImages(list, surnames);
    write.surnames = surnames;
    write.password = protection_.passwordContext();
    warnAboutLimits(list, form_.log());
    device_.deviceCardCount = list.size();
    model_.replaceList(std::move(list));
    editsWritten_ = model_.editCount();
    {
        std::lock_guard lock(inbox_->mutex);
        inbox_->write = std::move(write);
    }
    c->raise(link::WorkerRequest::WriteCards);
}

void CardTransferControl::applyRead(const ReadCardsResult& r) {
    const CardsPageUi& ui = form_.cardsPage->ui;
    ui.cbWhithFamily->setChecked(r.surnameMode);
    if (r.headerRead) {
        ui.Family->finishEditing();
        model_.replaceList(r.cards);
        model_.markSaved(model_.editCount());
        device_.deviceCardCount = r.numberRead;
        ui.lbTimeCreateListCards->setText(
            r.writeTime ? QString::fromUtf8(app::tr2("Время записи карт в прибор:  ",
                                                     "Card write time to device:  ")) +
                              QString::fromStdString(headerTimeText(*r.writeTime))
                        : QString());
    }
    emit readApplied(r);
}

void CardTransferControl::applyWrite(const SaveCardsResult& r) {
    protection_.unlocked(r.unlock);
    if (r.write.written) model_.markSaved(editsWritten_);
    if (r.attempted()) form_.cardsPage->ui.cbWhithFamily->setChecked(r.write.surnameMode);
    emit writeApplied(r);
}

}  // namespace zr::gui
