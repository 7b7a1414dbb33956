#include "core/link/DeviceThread.h"

namespace zr::link {

TThread_Card::TThread_Card(LinkState& state) : state_(state) {}

TThread_Card::~TThread_Card() { stop(); }

void TThread_Card::start() {
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
}

void TThread_Card::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wakeUp_.notify_all();
    if (thread_.joinable() && !onThread()) thread_.join();
}

void TThread_Card::post(Job job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wakeUp_.notify_all();
}

void TThread_Card::postTick(Job tick) {
    if (tickPending_.exchange(true)) return;
    post([this, tick = std::move(tick)] {
        tickPending_ = false;
        tick();
    });
}

void TThread_Card::setHandler(WorkerRequest request, Job handler) {
    std::lock_guard lock(mutex_);
    handlers_[static_cast<std::size_t>(request)] = std::move(handler);
}

std::atomic<bool>& TThread_Card::flagOf(WorkerRequest request) {
    switch (request) {
        case WorkerRequest::ReadCards: return state_.readCardsRequest;
        case WorkerRequest::WriteCards: return state_.writeCardsRequest;
        case WorkerRequest::Flash: return state_.flashRequest;
        case WorkerRequest::Search: return state_.searchRequest;
        case WorkerRequest::ReadLog: break;
    }
    return state_.readLogRequest;
}

void TThread_Card::raise(WorkerRequest request) {
    flagOf(request) = true;
    wake();
}

void TThread_Card::wake() {
    {
        std::lock_guard lock(mutex_);
        woken_ = true;
    }
    wakeUp_.notify_all();
}

bool TThread_Card::dispatchRequests() {
    auto handler = [this](WorkerRequest r) {
        std::lock_guard lock(mutex_);
        return handlers_[static_cast<std::size_t>(r)];
    };
    auto take = [&](WorkerRequest r) {
        if (!flagOf(r).exchange(false)) return false;
        if (auto h = handler(r)) h();
        return true;
    };
    // A card transfer marks the link busy before its flag is cleared, and idle again once
    // it ended: the window reads the flag and then `linkIdle`, and must never find the
    // request gone and the link idle while the transfer is about to start.
    auto takeTransfer = [&](WorkerRequest r) {
        if (!flagOf(r)) return false;
        state_.linkIdle = false;
        const bool ran = take(r);
        state_.linkIdle = true;
        return ran;
    };
    bool ran = false;
    if (state_.linkIdle) {
        ran |= takeTransfer(WorkerRequest::ReadCards);
        if (state_.linkIdle) ran |= takeTransfer(WorkerRequest::WriteCards);
    }
    if (state_.flashRequest) {
        if (auto h = handler(WorkerRequest::Flash)) h();
        state_.flashRequest = false;
        ran = true;
    }
    ran |= take(WorkerRequest::Search);
    ran |= take(WorkerRequest::ReadLog);
    return ran;
}

void TThread_Card::run() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wakeUp_.wait(lock, [this] { return stopping_ || woken_ || !jobs_.empty(); });
            if (stopping_) return;
            woken_ = false;
            if (!jobs_.empty()) {
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
        }
        if (job) job();
        // An operation may have set `linkIdle` again or a request may have come in
        // while it ran: serve what is due before sleeping.
        while (dispatchRequests()) {
            std::lock_guard lock(mutex_);
            if (stopping_) return;
        }
    }
}

}  // namespace zr::link
