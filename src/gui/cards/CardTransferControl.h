#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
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
// outcome comes back here in one piece. The list in the window is the user's work: only
// a list read whole (its checksum agrees) replaces it, a read that would replace unsaved
// edits asks first, and the read at connection passes over a list with unsaved edits. A
// write sends exactly the images made when the button was pressed, and a write the
// device took leaves the list saved unless it was edited meanwhile.
class CardTransferControl : public QObject {
    Q_OBJECT
  public:
    CardTransferControl(TForm1& form, CardListModel& model, CardDeviceState& device,
                        ProtectionController& protection, QObject* parent);
    ~CardTransferControl() override;

    void readClick();
    void writeClick();

    // Asks before a read replaces unsaved edits; true to go on. Tests put their own here.
    std::function<bool(const QString& caption, const QString& question)> askYesNo;

  signals:
    // The transfer's result was applied to the window.
    void readApplied(const zr::cards::ReadCardsResult& result);
    void writeApplied(const zr::cards::SaveCardsResult& result);

  private:
    struct Inbox;
    void installHandlers();
    void applyRead(const cards::ReadCardsResult& result, std::uint64_t editsReplaced);
    void applyWrite(const cards::SaveCardsResult& result, std::uint64_t editsWritten);
    void mirrorCheckBoxes();
    void mirrorListState();

    TForm1& form_;
    CardListModel& model_;
    CardDeviceState& device_;
    ProtectionController& protection_;
    std::shared_ptr<Inbox> inbox_;
};

}  // namespace zr::gui
