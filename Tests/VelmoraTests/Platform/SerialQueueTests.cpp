#include "Platform/SerialQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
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

} // namespace
