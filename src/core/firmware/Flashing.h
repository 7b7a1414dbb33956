#pragma once

#include <optional>
#include <string>

#include "core/app/Log.h"
#include "core/firmware/ImageFile.h"
#include "core/link/LinkState.h"
#include "core/link/ModbusLink.h"
#include "core/platform/Clock.h"

namespace zr::firmware {

// Where flashing shows how far the upload is (the window's progress bar).
class FlashProgress {
  public:
    virtual ~FlashProgress() = default;
    virtual void start(int maximum) = 0;
    virtual void step(int position) = 0;
    virtual void end() = 0;
};

struct FlashResult {
    enum class Outcome {
        NoImage,        // nothing was selected
        NotSent,        // the image is empty: nothing went to the device
        HeaderFailed,   // "Header send error N"
        UploadFailed,   // a block was not accepted
        RestartFailed,  // "Reboot command send error N"
        NotConfirmed,   // restarted, but the new version never answered
        Unconfirmed,    // restarted while the device was not known to be connected
        Updated,        // the new version answered
    };
    Outcome outcome = Outcome::NoImage;
    std::optional<std::string> newVersion;  // as read back after the restart
    bool reidentify = false;                // the device is to be identified anew now
    bool updated() const { return outcome == Outcome::Updated; }
};

// Flashes `image` through the device's loader at the link's address: header, blocks of
// up to 504 bytes, restart, then, for a connected device, up to 10 reads of the version
// text. Clears `linkIdle` while it works (an empty image puts it back, nothing having
// been sent); the identification that follows sets it again. Logs every step; a failure
// is never reported as done, and the log then says how to find a device left in its
// loader.
FlashResult flashImage(link::ModbusLink& link, platform::Clock& clock, app::Log& log,
                       FlashProgress& progress, link::LinkState& state, const SelectedImage* image);

}  // namespace zr::firmware
