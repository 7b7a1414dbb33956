/*
 * Keeps the list of update jobs and starts new ones, each with its own copies of what it needs.
 * Ended jobs leave the list when another is started, when they are counted and after a successful
 * wait. The list has no lock, so its calls belong on one thread.
 */
#include "core/firmware/UpdateJobs.h"

#include <algorithm>

namespace zr::firmware {

UpdateJobs::UpdateJobs(UpdateServer server, UpdateStore store,
                       std::shared_ptr<UpdateReports> reports)
    : server_(std::move(server)), store_(std::move(store)), reports_(std::move(reports)) {}

UpdateJobs::~UpdateJobs() {
    // All jobs are cancelled before the first is destroyed, because each destructor may wait up to
    // 2 seconds; this way they wind down side by side.
    for (auto& job : jobs_) job->cancel();
    jobs_.clear();
}

void UpdateJobs::start(TUpdateFirmware::Work work) {
    dropFinished();
    jobs_.push_back(std::make_unique<TUpdateFirmware>(server_, std::move(work)));
}

void UpdateJobs::dropFinished() {
    std::erase_if(jobs_, [](const auto& job) { return job->finished(); });
}

void UpdateJobs::startStoreRefresh() {
    if (!server_.configured()) return;
    // Capturing `base` as a view is enough, since it points into string literals that outlive the
    // threads.
    for (std::string_view base : kFamilyBaseNames)
        start([store = store_, base](UpdateConnection& c) { refreshFamily(c, store, base); });
}

void UpdateJobs::startDeviceCheck(const DeviceCheckInput& device) {
    const bool online = server_.configured();
    // Nothing here refers to `this`: a detached job may still run after UpdateJobs is gone, and
    // its share of `reports` keeps the receiver alive.
    start([store = store_, device, online, reports = reports_](UpdateConnection& c) {
        if (const auto offer = checkDevice(online ? &c : nullptr, store, device, *reports))
            reports->offerUpdate(*offer);
    });
}

bool UpdateJobs::waitIdle(std::chrono::milliseconds timeout) {
    // One deadline serves all jobs: of 500 ms, a first job that takes 300 leaves 200 for the next.
    // With no time left, the zero wait still recognises a job that has ended.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (auto& job : jobs_) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (!job->wait(std::max(left, std::chrono::milliseconds(0)))) return false;
    }
    dropFinished();
    return true;
}

int UpdateJobs::running() {
    dropFinished();
    return static_cast<int>(jobs_.size());
}

}  // namespace zr::firmware
