#pragma once

#include <QObject>
#include <cstdint>
#include <memory>

#include "core/cards/CardTransfer.h"

namespace zr::gui {

class CardListModel;
class ProtectionController;
class TForm1;
struct CardDeviceState;

// Reading and writing the card list as the device thread's long operations: the buttons
// raise the request flags (so does the connection when "read cards on startup" is
// ticked), the thread runs the transfer with the window's inputs of that moment, and the
// outcome comes back here in one piece. A read that got no header leaves the list as it
// was; a write sends exactly the images made when the button was pressed.
class CardTransferControl : public QObject {
    Q_OBJECT
  public:
    CardTransferControl(TForm1& form, CardListModel& model, CardDeviceState& device,
                        ProtectionController& protection, QObject* parent);
    ~CardTransferControl() override;

    void readClick();
    void writeClick();

  signals:
    // The transfer's result was applied to the window.
    void readApplied(const zr::cards::ReadCardsResult& result);
    void writeApplied(const zr::cards::SaveCardsResult& result);

  private:
    struct Inbox;
    void installHandlers();
    void applyRead(const cards::ReadCardsResult& result);
    void applyWrite(const cards::SaveCardsResult& result);
    void mirrorCheckBoxes();

    TForm1& form_;
    CardListModel& model_;
    CardDeviceState& device_;
    ProtectionController& protection_;
    std::shared_ptr<Inbox> inbox_;
    // The list's edit count when the write now running was made of it.
    std::uint64_t editsWritten_ = 0;
};

}  // namespace zr::gui
