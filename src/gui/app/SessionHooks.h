#pragma once

#include <QObject>
#include <cstdint>

#include "gui/app/DeviceController.h"
#include "gui/app/DeviceHooks.h"

namespace zr::gui {

// The device session joined to the main window: the timers and the port row drive the
// device thread, and what the session reports is shown in the window's controls.
class SessionHooks final : public QObject, public DeviceHooks {
    Q_OBJECT
  public:
    SessionHooks();

    void startWorker(TForm1& form) override;
    void linkRestart(TForm1& form) override;
    void pollTick(TForm1& form) override;
    void searchProbeTick(TForm1& form) override;
    void updateStoreTick(TForm1& form) override;
    void familyClicked(TForm1& form) override;
    void portChosen(TForm1& form) override;
    void lineSettingsChanged(TForm1& form) override;
    void addressChanged(TForm1& form) override;
    void searchChosen(TForm1& form, int mode) override;
    void stopSearch(TForm1& form) override;
    void captionsApplied(TForm1& form) override;
    DeviceController* controller() override { return &controller_; }

  private:
    void connectReports(TForm1& form);
    void layOutFamily(TForm1& form, std::uint8_t typeCode);
    void offerOutputModes(TForm1& form, bool mode12, bool mode13);
    void showNewCards(TForm1& form, const std::vector<cards::TInputRow>& rows, int selected);

    DeviceController controller_;
    // The family the pages were last laid out for; 0 until the first identification.
    std::uint8_t laidOutType_ = 0;
};

}  // namespace zr::gui
