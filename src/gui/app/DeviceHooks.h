#pragma once

namespace zr::gui {

class DeviceController;
class TForm1;

// Where the device session joins the main window. The window owns the timers and the
// controls; each tick or click that needs the device line calls one of these steps.
// The window works without a device session: then the port list is refreshed and
// nothing is sent.
class DeviceHooks {
  public:
    virtual ~DeviceHooks() = default;

    // The window exists and is shown for the first time: start the device thread.
    virtual void startWorker(TForm1&) {}
    // Timer1: list the ports, open the chosen one, identify the device.
    virtual void linkRestart(TForm1& form);
    // Timer2: an identification attempt while no device is linked, else a new-card poll.
    virtual void pollTick(TForm1&) {}
    // Timer3: one probe of the search for a device stuck in its loader.
    virtual void searchProbeTick(TForm1&) {}
    // Timer4: the update-server store refresh.
    virtual void updateStoreTick(TForm1&) {}
    // A family radio button was clicked: one identification attempt.
    virtual void familyClicked(TForm1&) {}
    // The user chose another port: the device counts as not connected.
    virtual void portChosen(TForm1&) {}
    // The speed or frame format of the port row changed: apply it to the open port.
    virtual void lineSettingsChanged(TForm1&) {}
    // An item of the search list was chosen: start the address and speed search.
    virtual void searchChosen(TForm1&, int /*mode*/) {}
    // The user stopped the address and speed search.
    virtual void stopSearch(TForm1&) {}
    // The address field of the port row now holds another address.
    virtual void addressChanged(TForm1&) {}
    // The device thread's controller, for pages that run device operations; none while
    // the window works without a device session.
    virtual DeviceController* controller() { return nullptr; }
    // The caption pass ended: lay the pages out for the family in the new texts.
    virtual void captionsApplied(TForm1&) {}
};

}  // namespace zr::gui
