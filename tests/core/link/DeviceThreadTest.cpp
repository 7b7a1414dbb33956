#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "core/link/DeviceThread.h"

namespace zr::link {
namespace {

using namespace std::chrono_literals;

// Waits (without spinning) until the device thread has run everything posted so far.
void drain(TThread_Card& t) {
    std::promise<void> done;
    t.post([&] { done.set_value(); });
    done.get_future().wait();
}

TEST(DeviceThread, RequestRaisedDuringItsOperationIsServedAgain) {
    LinkState state;
    state.linkIdle = true;
    TThread_Card t(state);
    std::atomic<int> reads{0};
    std::promise<void> firstStarted;
    std::promise<void> release;
    auto releaseFuture = release.get_future().share();
    t.setHandler(WorkerRequest::ReadCards, [&] {
        if (reads++ == 0) {
            firstStarted.set_value();
            releaseFuture.wait();
        }
    });
    t.start();
    t.raise(WorkerRequest::ReadCards);
    firstStarted.get_future().wait();
    t.raise(WorkerRequest::ReadCards);  // pressed again during the first read
    release.set_value();
    drain(t);
    EXPECT_EQ(reads, 2);
}

TEST(DeviceThread, FlashRequestRaisedDuringFlashingIsNotServedTwice) {
    LinkState state;
    TThread_Card t(state);
    std::atomic<int> flashes{0};
    t.setHandler(WorkerRequest::Flash, [&] {
        ++flashes;
        state.flashRequest = true;  // raised again while flashing
    });
    t.start();
    t.raise(WorkerRequest::Flash);
    drain(t);
    drain(t);
    EXPECT_EQ(flashes, 1);
    EXPECT_FALSE(state.flashRequest);
}

TEST(DeviceThread, CardRequestsWaitForAnIdleLink) {
    LinkState state;
    state.linkIdle = false;  // a search is running
    TThread_Card t(state);
    std::atomic<int> reads{0};
    t.setHandler(WorkerRequest::ReadCards, [&] { ++reads; });
    t.start();
    t.raise(WorkerRequest::ReadCards);
    drain(t);
    EXPECT_EQ(reads, 0);
    EXPECT_TRUE(state.readCardsRequest);
    t.post([&] { state.linkIdle = true; });  // the search ends
    drain(t);
    drain(t);
    EXPECT_EQ(reads, 1);
}

// The window asks whether a card transfer is pending or running by the request flag and
// then `linkIdle`: from the moment the flag is cleared the link must already be busy, and
// a transfer that had nothing to do leaves it idle again.
TEST(DeviceThread, ACardTransferIsNeverSeenGoneAndIdleAtOnce) {
    LinkState state;
    state.linkIdle = true;
    TThread_Card t(state);
    std::promise<bool> readSawBusy;
    std::promise<void> writeRan;
    t.setHandler(WorkerRequest::ReadCards,
                 [&] { readSawBusy.set_value(state.readCardsRequest || !state.linkIdle); });
    t.setHandler(WorkerRequest::WriteCards, [&] { writeRan.set_value(); });  // nothing to write
    t.start();
    t.raise(WorkerRequest::ReadCards);
    EXPECT_TRUE(readSawBusy.get_future().get());
    drain(t);  // runs after the dispatch that served the read
    EXPECT_TRUE(state.linkIdle);
    t.raise(WorkerRequest::WriteCards);
    writeRan.get_future().wait();
    drain(t);
    EXPECT_FALSE(state.writeCardsRequest);
    EXPECT_TRUE(state.linkIdle);
}

TEST(DeviceThread, TicksDoNotPileUpBehindABusyLine) {
    LinkState state;
    TThread_Card t(state);
    std::promise<void> release;
    auto releaseFuture = release.get_future().share();
    std::atomic<int> ticks{0};
    t.start();
    t.post([&] { releaseFuture.wait(); });
    for (int i = 0; i < 10; ++i) t.postTick([&] { ++ticks; });
    release.set_value();
    drain(t);
    EXPECT_EQ(ticks, 1);
}

}  // namespace
}  // namespace zr::link
