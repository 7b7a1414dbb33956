#pragma once

#include <atomic>

namespace zr::link {

// The link state flags and the request flags of the device thread. Each flag is one
// atomic boolean: a flag raised by one thread is never lost by a change another thread
// makes to another flag at the same moment.
struct LinkState {
    std::atomic<bool> linkUp{false};           // a device answers at the current settings
    std::atomic<bool> deviceConnected{false};  // a device was identified and not yet lost
    std::atomic<bool> linkIdle{false};         // no long operation runs: polls may go out
    std::atomic<bool> deviceFound{false};
    std::atomic<bool> protectionSupported{false};

    std::atomic<bool> readCardsRequest{false};
    std::atomic<bool> writeCardsRequest{false};
    std::atomic<bool> flashRequest{false};
    std::atomic<bool> searchRequest{false};
    std::atomic<bool> readLogRequest{false};

    // The program is ending: long operations stop at their next step.
    std::atomic<bool> shuttingDown{false};

    void clearRequests() {
        readCardsRequest = false;
        writeCardsRequest = false;
        flashRequest = false;
        searchRequest = false;
        readLogRequest = false;
    }
};

}  // namespace zr::link
