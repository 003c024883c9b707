#include "Platform/SerialQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(SerialQueueTest, RunsItemsOneAtATimeInArrivalOrder)
{
    SerialQueue queue("com.velmora.afc");
    std::vector<int> order;
    std::atomic<int> running { 0 };
    std::atomic<bool> overlapped { false };
    std::vector<std::thread> callers;
    for (int caller = 0; caller < 4; ++caller) {
        callers.emplace_back([&, caller] {
            for (int item = 0; item < 50; ++item) {
                queue.run([&] {
                    if (running.fetch_add(1) != 0)
                        overlapped = true;
                    order.push_back(caller);
                    running.fetch_sub(1);
                });
            }
        });
    }
    for (auto& thread : callers)
        thread.join();
    EXPECT_FALSE(overlapped);
    EXPECT_EQ(order.size(), 200u);

    // From one caller, items run in the order they were handed in.
    std::vector<int> sequence;
    for (int item = 0; item < 10; ++item)
        queue.run([&sequence, item] { sequence.push_back(item); });
    EXPECT_EQ(sequence, (std::vector<int> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }));
}

TEST(SerialQueueTest, ReturnsResultsAndRethrowsOnTheCaller)
{
    SerialQueue queue("test.queue");
    EXPECT_EQ(queue.run([] { return 42; }), 42);
    EXPECT_THROW(queue.run([]() -> int { throw std::out_of_range("boom"); }), std::out_of_range);
    // The queue still works after an item threw.
    EXPECT_EQ(queue.run([] { return std::string("after"); }), "after");
}

TEST(SerialQueueTest, RunsOnItsOwnWorkerThread)
{
    SerialQueue queue("test.queue");
    const auto worker = queue.run([] { return std::this_thread::get_id(); });
    EXPECT_NE(worker, std::this_thread::get_id());
    EXPECT_FALSE(queue.isCurrent());
    EXPECT_TRUE(queue.run([&queue] { return queue.isCurrent(); }));
    // An item that uses its own queue runs inline instead of waiting for itself.
    EXPECT_EQ(queue.run([&queue] { return queue.run([] { return 7; }); }), 7);
}

// An item that holds the queue until released; it goes on by itself after half a minute, so a test
// that fails before releasing cannot hang the run.
struct HeldItem {
    std::promise<void> started;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();

    void run()
    {
        started.set_value();
        released.wait_for(std::chrono::seconds(30));
    }
};

TEST(SerialQueueTest, AStopRequestDropsAnItemStillWaitingBehindOtherWork)
{
    SerialQueue queue("test.queue");
    HeldItem ahead;
    std::atomic<bool> aheadDone = false;
    std::thread first([&] {
        queue.run([&] { ahead.run(); });
        aheadDone = true;
    });
    ahead.started.get_future().wait();

    std::stop_source stop;
    std::atomic<bool> ran = false;
    std::string outcome;
    std::thread second([&] {
        try {
            queue.run(stop.get_token(), [&] { ran = true; });
            outcome = "ran";
        } catch (const OperationCancelled&) {
            outcome = "cancelled";
        }
    });
    stop.request_stop();
    second.join();
    // The caller was let go while the work ahead still ran.
    EXPECT_FALSE(aheadDone);
    EXPECT_EQ(outcome, "cancelled");

    ahead.release.set_value();
    first.join();
    queue.run([] {}); // everything queued before has had its turn
    EXPECT_FALSE(ran);
}

TEST(SerialQueueTest, AStartedItemRunsToItsEndAndAStoppedOneNeverStarts)
{
    SerialQueue queue("test.queue");
    std::stop_source stop;
    HeldItem item;
    std::optional<int> result;
    std::thread caller([&] {
        result = queue.run(stop.get_token(), [&] {
            item.run();
            return 5;
        });
    });
    item.started.get_future().wait();
    stop.request_stop();
    item.release.set_value();
    caller.join();
    EXPECT_EQ(result, 5);

    bool ran = false;
    EXPECT_THROW(queue.run(stop.get_token(), [&] { ran = true; }), OperationCancelled);
    EXPECT_FALSE(ran);
    // Without a stop request results and errors reach the caller as with run(fn).
    EXPECT_EQ(queue.run(std::stop_token {}, [] { return std::string("value"); }), "value");
    EXPECT_THROW(queue.run(std::stop_token {}, []() -> int { throw std::out_of_range("boom"); }), std::out_of_range);
}

} // namespace
