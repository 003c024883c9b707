// The watch on a running "adb push" or "adb pull": outcomes, the stall rule and the time limit on the
// injected clock, and the stop request and the application's end that end the tool.

#include "Bridge/VelmoraError.h"
#include "Fixtures/EventWait.h"
#include "Fixtures/FakeADB.h"
#include "Fixtures/SteppingClock.h"
#include "Platform/TransferProcessRegistry.h"
#include "Services/Android/ADBTransferProcess.h"

#include <QScopeGuard>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>

using namespace std::chrono_literals;
using Outcome = ADBTransferProcess::Outcome;

namespace {

class ADBTransferProcessTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(fake.isValid()); }

    Outcome run(const ADBTransferProcess::Watch& watch, std::stop_token stop = {})
    {
        return ADBTransferProcess::run(fake.adbPath(), arguments, watch, stop);
    }

    FakeADB fake;
    const QStringList arguments { "pull", "/sdcard/x", "/tmp/x" };
};

TEST_F(ADBTransferProcessTest, OutcomeFollowsTheExitStatus)
{
    const struct {
        int status;
        Outcome outcome;
    } cases[] = { { 0, Outcome::succeeded }, { 1, Outcome::failed }, { 255, Outcome::failed } };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.status);
        fake.setResponse(arguments, "", row.status);
        EXPECT_EQ(run({}), row.outcome);
    }
}

TEST_F(ADBTransferProcessTest, PollsWithTheTimeSinceTheStartByTheClock)
{
    fake.setResponse(arguments, "", 0, 0.4);
    SteppingClock clock(250ms);
    std::vector<std::chrono::steady_clock::duration> seen;
    ADBTransferProcess::Watch watch;
    watch.pollInterval = 50ms;
    watch.clock = clock;
    watch.poll = [&](std::chrono::steady_clock::duration elapsed, std::stop_token) -> std::optional<qint64> {
        seen.push_back(elapsed);
        return qint64(seen.size()); // always moving
    };
    watch.stallLimit = 300ms;
    EXPECT_EQ(run(watch), Outcome::succeeded);
    ASSERT_FALSE(seen.empty());
    for (std::size_t index = 0; index < seen.size(); ++index)
        EXPECT_EQ(seen[index], 250ms * (long long)(index + 1));
}

TEST_F(ADBTransferProcessTest, ToolThatStopsMovingOrRunsTooLongIsEnded)
{
    fake.setResponse(arguments, "", 0, 60);
    const struct {
        const char* name;
        std::optional<std::chrono::milliseconds> stallLimit;
        std::optional<std::chrono::milliseconds> timeLimit;
        std::optional<qint64> figure;
        int pollsBeforeTheEnd;
    } cases[] = {
        // Readings: 0 at the start, then 100 s per poll; the figure is first seen at the first poll.
        { "stall", 120'000ms, std::nullopt, 5, 3 },
        { "nothing measurable counts as no change", 120'000ms, std::nullopt, std::nullopt, 2 },
        { "time limit", std::nullopt, 250'000ms, 5, 3 },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        ADBTransferProcess::Watch watch;
        watch.pollInterval = 20ms;
        watch.clock = SteppingClock(100s);
        watch.stallLimit = row.stallLimit;
        watch.timeLimit = row.timeLimit;
        int polls = 0;
        watch.poll = [&](std::chrono::steady_clock::duration, std::stop_token) {
            ++polls;
            return row.figure;
        };
        EXPECT_EQ(run(watch), Outcome::stalled);
        EXPECT_EQ(polls, row.pollsBeforeTheEnd);
    }
}

TEST_F(ADBTransferProcessTest, StopRequestEndsTheTool)
{
    fake.setResponse(arguments, "", 0, 60);
    std::stop_source stop;
    ADBTransferProcess::Watch watch;
    watch.pollInterval = 20ms;
    watch.poll = [&](std::chrono::steady_clock::duration, std::stop_token) -> std::optional<qint64> {
        stop.request_stop();
        return std::nullopt;
    };
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(run(watch, stop.get_token()), Outcome::cancelled);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
}

// The application's end ends a running tool, and waits for it, and no tool starts after it.
TEST_F(ADBTransferProcessTest, TheApplicationsEndEndsTheTool)
{
    const auto registry = std::make_shared<TransferProcessRegistry>();
    TransferProcessRegistry::install(registry);
    const auto uninstall = qScopeGuard([&] { TransferProcessRegistry::uninstall(registry.get()); });
    fake.holdNext("pull");
    auto running = std::async(std::launch::async, [this] { return run({}); });
    ASSERT_TRUE(waitUntil([&] { return fake.isHolding(); }));

    EXPECT_TRUE(registry->end(EventWait::backstop));
    EXPECT_EQ(running.get(), Outcome::cancelled);
    EXPECT_EQ(run({}), Outcome::cancelled);
    EXPECT_EQ(fake.invocations("pull").size(), 1) << "a tool started after the end";
}

// A look that the poll makes at the phone (a stat of the pushed file) waits for a phone that no longer
// answers: the application's end ends the look together with the tool, and its wait sees both go.
TEST_F(ADBTransferProcessTest, TheApplicationsEndEndsALookThePollMakes)
{
    const auto registry = std::make_shared<TransferProcessRegistry>();
    TransferProcessRegistry::install(registry);
    const auto uninstall = qScopeGuard([&] { TransferProcessRegistry::uninstall(registry.get()); });
    fake.setResponse(arguments, "", 0, 300);
    std::atomic_bool looking = false;
    ADBTransferProcess::Watch watch;
    watch.pollInterval = 20ms;
    watch.poll = [&](std::chrono::steady_clock::duration, std::stop_token ending) -> std::optional<qint64> {
        looking = true;
        std::mutex lock;
        std::condition_variable_any answered;
        std::unique_lock held(lock);
        answered.wait(held, ending, [] { return false; }); // the phone never answers
        return std::nullopt;
    };
    auto running = std::async(std::launch::async, [&] { return run(watch); });
    ASSERT_TRUE(waitUntil([&] { return looking.load(); }));

    EXPECT_TRUE(registry->end(EventWait::backstop));
    EXPECT_EQ(running.get(), Outcome::cancelled);
}

TEST_F(ADBTransferProcessTest, ToolThatCannotStartThrows)
{
    try {
        ADBTransferProcess::run("/nonexistent/adb", arguments, {});
        ADD_FAILURE() << "no failure";
    } catch (const VelmoraError& error) {
        EXPECT_EQ(error.kind(), VelmoraError::Kind::fileIOError);
        EXPECT_TRUE(error.description().startsWith("File I/O error: Cannot run adb: ")) << error.what();
    }
}

} // namespace
