/*
 * Runs one piece of work against an update connection on its own thread, while other threads may
 * cancel it, poll it or wait for its end.
 */
#include "core/firmware/TUpdateFirmware.h"

namespace zr::firmware {

using namespace std::chrono_literals;

TUpdateFirmware::TUpdateFirmware(UpdateServer server, Work work)
    : shared_(std::make_shared<Shared>(std::move(server))) {
    // The thread captures the shared state and not `this`, so a detached job can outlive the
    // object.
    thread_ = std::thread([shared = shared_, work = std::move(work)] {
        work(shared->connection);
        // Setting the flag under the mutex keeps a waiter from testing it and then missing the
        // notification.
        std::lock_guard lock(shared->mutex);
        shared->done = true;
        shared->ended.notify_all();
    });
}

TUpdateFirmware::~TUpdateFirmware() {
    cancel();
    if (wait(2s))
        thread_.join();
    else
        thread_.detach();
}

void TUpdateFirmware::cancel() {
    shared_->connection.cancel();
}

bool TUpdateFirmware::finished() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->done;
}

bool TUpdateFirmware::wait(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(shared_->mutex);
    return shared_->ended.wait_for(lock, timeout, [this] { return shared_->done; });
}

}  // namespace zr::firmware
