// The registry of the tools that transfers run: its end asks each of them to stop and waits until their
// runners have seen them go, and once it has ended no tool is let start.

#include "Fixtures/EventWait.h"
#include "Platform/TransferProcessRegistry.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

class TransferProcessRegistryTest : public testing::Test {
protected:
    TransferProcessRegistryTest() { TransferProcessRegistry::install(registry); }
    ~TransferProcessRegistryTest() override { TransferProcessRegistry::uninstall(registry.get()); }

    const std::shared_ptr<TransferProcessRegistry> registry = std::make_shared<TransferProcessRegistry>();
};

// A runner as the adb tool's: it leaves the registry only once its child has gone, which a stop brings.
class HeldRunner {
public:
    explicit HeldRunner(TransferProcessRegistry::Entry entry, std::stop_token stop)
        : m_thread([entry = std::move(entry), stop] {
            std::mutex lock;
            std::condition_variable_any stopped;
            std::unique_lock held(lock);
            stopped.wait(held, stop, [] { return false; });
        })
    {
    }
    ~HeldRunner() { m_thread.join(); }

private:
    std::thread m_thread;
};

TEST_F(TransferProcessRegistryTest, EndStopsEveryToolAndWaitsForItsRunnerToLeave)
{
    std::vector<std::stop_source> stops(3);
    std::vector<std::unique_ptr<HeldRunner>> runners;
    for (std::stop_source& stop : stops) {
        std::optional<TransferProcessRegistry::Entry> entry = TransferProcessRegistry::enter(stop);
        ASSERT_TRUE(entry);
        runners.push_back(std::make_unique<HeldRunner>(std::move(*entry), stop.get_token()));
    }

    EXPECT_TRUE(registry->end(EventWait::backstop));
    for (const std::stop_source& stop : stops)
        EXPECT_TRUE(stop.stop_requested());
}

TEST_F(TransferProcessRegistryTest, EndReportsAToolThatOutlivesItsWait)
{
    std::stop_source stop;
    const std::optional<TransferProcessRegistry::Entry> stays = TransferProcessRegistry::enter(stop);
    ASSERT_TRUE(stays);

    EXPECT_FALSE(registry->end(0ms));
    EXPECT_TRUE(stop.stop_requested());
}

// The application ends once, however many ways tell it so (the Quit command, then the end of its event
// loop): what outlived the first wait is not waited for again. A second wait here would last a day.
TEST_F(TransferProcessRegistryTest, ALaterEndDoesNotWaitAgain)
{
    std::stop_source stop;
    const std::optional<TransferProcessRegistry::Entry> stays = TransferProcessRegistry::enter(stop);
    ASSERT_TRUE(stays);
    EXPECT_FALSE(registry->end(0ms));

    EXPECT_FALSE(registry->end(24h));
}

TEST_F(TransferProcessRegistryTest, NoToolStartsOnceTheApplicationEnds)
{
    EXPECT_TRUE(registry->end(0ms));
    std::stop_source stop;
    EXPECT_FALSE(TransferProcessRegistry::enter(stop));
    EXPECT_FALSE(stop.stop_requested());
}

TEST_F(TransferProcessRegistryTest, WithoutARegistryToolsRunUnregistered)
{
    TransferProcessRegistry::uninstall(registry.get());
    std::stop_source stop;
    const std::optional<TransferProcessRegistry::Entry> entry = TransferProcessRegistry::enter(stop);
    EXPECT_TRUE(entry);
    EXPECT_TRUE(registry->end(0ms));
    EXPECT_FALSE(stop.stop_requested());
}

} // namespace
