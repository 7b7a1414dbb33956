#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "core/firmware/ImageFile.h"
#include "core/firmware/ImageSlot.h"
#include "core/firmware/UpdateJobs.h"
#include "core/link/LoaderFrame.h"
#include "gui/widgets/WarningBox.h"

namespace zr::session {
struct ConnectedDevice;
}

namespace zr::gui {

class TForm1;
struct FirmwarePageUi;

// The firmware page at work: choosing an image (Button5) and flashing it (Button3) on
// the device thread, the search for a device stuck in its loader (tbutSearch, Timer3),
// and the update-server jobs: the store refresh (Timer4) and the device check after each
// identification with its offer to update.
class FirmwareController : public QObject {
    Q_OBJECT
  public:
    explicit FirmwareController(TForm1& form);
    ~FirmwareController() override;

    // Timer3: one probe of the search, unless the previous one is still out.
    void searchProbeTick();
    // Timer4: the store refresh.
    void refreshStore();

    bool searchActive() const { return searchActive_; }
    const QString& chosenPath() const { return chosenPath_; }
    // The image that flashing would take now, if any.
    std::shared_ptr<const firmware::SelectedImage> selectedImage() { return slot().selected(); }
    firmware::UpdateJobs& updateJobs() { return *jobs_; }

    // What the page asks of the user; tests put their own in place.
    std::function<QString()> chooseFile;
    std::function<bool(const QString& caption, const QString& text)> askYesNo;
    ShowWarning showWarning;

  private:
    class Reports;

    void connectControls();
    void connectDevice();
    void Button5Click();
    void Button3Click();
    void tbutSearchClick();
    void startSearch();
    void stopSearch();
    void loaderFound(const link::SearchAnswer& found);
    void deviceConnected(const session::ConnectedDevice& device);
    void forgetImage();
    void offerUpdate(const std::string& imageName);
    // Shows what Parse image decided in the version and date fields; selects an accepted
    // image, forgets the selection otherwise.
    bool applyCheck(const firmware::ImageCheck& check);
    void setSearchCaption();
    firmware::ImageSlot& slot();

    TForm1& form_;
    const FirmwarePageUi& ui_;
    firmware::ImageTarget target_;
    QString chosenPath_;
    bool searchActive_ = false;
    bool probePending_ = false;
    firmware::ImageSlot ownSlot_;  // when the window runs without a device session
    std::unique_ptr<firmware::UpdateJobs> jobs_;
};

}  // namespace zr::gui
