// The firmware operations of the device session: flashing and the probe of the search
// for a device stuck in its loader.
#include <cstdio>

#include "core/app/Language.h"
#include "core/firmware/LoaderExchange.h"
#include "core/link/PortMessages.h"
#include "core/session/DeviceSession.h"

namespace zr::session {

using app::tr2;

namespace {

class ProgressOnEvents final : public firmware::FlashProgress {
  public:
    explicit ProgressOnEvents(SessionEvents& events) : events_(events) {}
    void start(int maximum) override { events_.progressStart(maximum); }
    void step(int position) override { events_.progressStep(position); }
    void end() override { events_.progressEnd(); }

  private:
    SessionEvents& events_;
};

}  // namespace

firmware::FlashResult DeviceSession::flash(const firmware::SelectedImage* image) {
    ProgressOnEvents progress(events_);
    const auto result = firmware::flashImage(link_, clock_, events_, progress, state_, image);
    if (result.newVersion) events_.versionShown(*result.newVersion);
    if (result.reidentify) identify(link::kLinkRestartAttempts);
    return result;
}

bool DeviceSession::prepareLoaderSearch() {
    constexpr int kLoaderSpeedIndex = 4;  // the loader listens at 115200 bit/s, 8-N-1
    const platform::LineSettings loaderLine{platform::speedFromIndex(kLoaderSpeedIndex),
                                            platform::FrameFormat::N1};
    const platform::LineControl control = port_.lineControl();
    if (!control.settable && control.fixedSettings != loaderLine) {
        events_.error(link::fixedLineText() +
                      tr2(": поиск прибора в загрузчике идёт на 115200 бит/с, 8-N-1 (если сервер "
                          "настроен так, допишите к адресу ?baud=115200&format=8N1)",
                          ": the search for a device in its loader runs at 115200 bit/s, 8-N-1 "
                          "(if the server is set so, add ?baud=115200&format=8N1 to the address)"));
        return false;
    }
    applyLineSettings(kLoaderSpeedIndex, 0);
    return true;
}

std::optional<link::SearchAnswer> DeviceSession::loaderSearchProbe() {
    firmware::LoaderExchange loader(port_, clock_);
    const auto found = firmware::probeLoader(loader);
    if (!found) return found;
    link_.setAddress(found->address);
    char text[64];
    std::snprintf(text, sizeof text, tr2("Найден адрес = %02X", "Found address = %02X"),
                  found->address);
    events_.info(text);
    if (found->typeCode != 0) identity_.typeCode = found->typeCode;
    versionRead_ = false;  // the loader tells no version
    // The search has taken the link: no identification attempt may now count the device,
    // which answers no Modbus in its loader, as lost before it is flashed.
    state_.linkUp = true;
    state_.deviceConnected = true;
    state_.flashRequest = true;
    return found;
}

}  // namespace zr::session
