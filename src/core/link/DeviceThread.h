#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "core/link/LinkState.h"

namespace zr::link {

// The long operations a request flag starts.
enum class WorkerRequest { ReadCards, WriteCards, Flash, Search, ReadLog };

// TThread_Card: the one thread that talks on the serial line. It runs the short jobs the
// window posts (a poll tick, the link restart, a configuration write ...) one after the
// other, and the long operations raised by request flags, so exchanges never overlap.
// It knows nothing of the subsystems: jobs and request handlers are handed to it.
//
// Dispatch after every job and whenever woken: while `linkIdle` is set, a card read
// request and then (tested anew) a card write request, each marking the link busy
// before its flag is cleared and idle once it ended; then flashing, whose flag is
// cleared only after it ran, so a request raised meanwhile is not served twice; then
// the search and the event log. Other flags are cleared when taken, so a request raised
// while the same operation runs is served again afterwards.
class TThread_Card {
public:
    explicit TThread_Card(LinkState& state);
    ~TThread_Card();
    TThread_Card(const TThread_Card&) = delete;
    TThread_Card& operator=(const TThread_Card&) = delete;

    void start();
    // Ends the loop after the job or operation in progress and joins the thread.
    void stop();

    using Job = std::function<void()>;
    void post(Job job);
    // A periodic tick: dropped when the previous one has not run yet, so a busy line
    // never piles ticks up.
    void postTick(Job tick);

    void setHandler(WorkerRequest request, Job handler);
    // Raises a request flag and wakes the thread.
    void raise(WorkerRequest request);
    // Wakes the thread after a flag changed elsewhere (for instance `linkIdle`).
    void wake();

    bool onThread() const { return std::this_thread::get_id() == thread_.get_id(); }

private:
    void run();
    bool dispatchRequests();
    std::atomic<bool>& flagOf(WorkerRequest request);

    LinkState& state_;
    std::array<Job, 5> handlers_;
    std::mutex mutex_;
    std::condition_variable wakeUp_;
    std::deque<Job> jobs_;
    std::atomic<bool> tickPending_{false};
    bool stopping_ = false;
    bool woken_ = false;
    std::thread thread_;
};

}  // namespace zr::link
