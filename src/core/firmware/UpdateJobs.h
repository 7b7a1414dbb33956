#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "core/app/Log.h"
#include "core/firmware/TUpdateFirmware.h"
#include "core/firmware/UpdateClient.h"
#include "core/firmware/UpdateStore.h"

namespace zr::firmware {

// Where the jobs report; called from the job threads, so a window hands the calls on to
// its own thread. Log lines come through the app::Log part.
class UpdateReports : public app::Log {
  public:
    // The device runs older firmware than the image of this name: ask the user.
    virtual void offerUpdate(const std::string& imageName) = 0;
};

// The update-server jobs of a run: the store refresh (five jobs, one per family, all at
// once) and the device check after each identification. Started from one thread (the
// window's); each job runs on its own short-lived thread. Ending the run cancels what
// still runs.
class UpdateJobs {
  public:
    UpdateJobs(UpdateServer server, UpdateStore store, std::shared_ptr<UpdateReports> reports);
    ~UpdateJobs();

    const UpdateServer& server() const { return server_; }
    const UpdateStore& store() const { return store_; }

    // Without a configured server there is nothing to refresh.
    void startStoreRefresh();
    void startDeviceCheck(const DeviceCheckInput& device);

    // Waits until every job started so far has ended; false on the time-out.
    bool waitIdle(std::chrono::milliseconds timeout);
    int running();

  private:
    void start(TUpdateFirmware::Work work);
    void dropFinished();

    UpdateServer server_;
    UpdateStore store_;
    std::shared_ptr<UpdateReports> reports_;
    std::vector<std::unique_ptr<TUpdateFirmware>> jobs_;
};

}  // namespace zr::firmware
