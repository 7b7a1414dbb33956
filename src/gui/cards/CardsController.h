#pragma once

#include <QObject>
#include <vector>

#include "core/cards/NewCards.h"
#include "gui/cards/CardDeviceState.h"

namespace zr::session {
struct ConnectedDevice;
}

namespace zr::gui {

class CardFileMenu;
class CardListModel;
class CardTransferControl;
class ProtectionController;
class TForm1;

// The card list page at work: the table's Enter rule, deleting rows, clearing the list,
// copying new cards into the list ("<<") and deleting new cards, with the file commands
// (CardFileMenu) and the transfer with the device (CardTransferControl) beside it.
class CardsController : public QObject {
    Q_OBJECT
  public:
    CardsController(TForm1& form, ProtectionController& protection);

    CardListModel& model() { return model_; }
    CardFileMenu& files() { return *files_; }
    CardTransferControl& transfer() { return *transfer_; }
    const CardDeviceState& device() const { return device_; }

    void enterKey();
    // Escape in a new row the user has not left: the row goes again. False elsewhere.
    bool escapeKey();
    void deleteRowClick();
    void clearListClick();
    void copyNewCardsClick();
    void deleteNewCardsClick();
    // The search footer: the next (or previous) cell holding its text becomes current.
    void find(bool forward);

  private:
    void deviceConnected(const session::ConnectedDevice& device);
    void deviceLost();
    void focusCell(int row, int column);
    std::vector<std::size_t> selectedNewCards() const;

    TForm1& form_;
    CardListModel& model_;
    CardDeviceState device_;
    CardFileMenu* files_;
    CardTransferControl* transfer_;
    // The new cards as the device session last reported them, one per line of lbReadingCard.
    std::vector<cards::TInputRow> newCards_;
};

}  // namespace zr::gui
