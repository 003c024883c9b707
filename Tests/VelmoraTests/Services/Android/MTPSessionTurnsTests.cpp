// The turns that the MTP sessions of one phone take: one at a time, in the order they asked, a wait that
// ends at its stop request, a phone that is free or busy at once for a refresh, and no second session
// asked for by the thread that holds the turn.

#include "Fixtures/EventWait.h"
#include "Platform/OperationCancelled.h"
#include "Services/Android/MTPSessionTurns.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <stdexcept>
#include <stop_token>
#include <thread>
#include <vector>

namespace {

const QString phone = QStringLiteral("PHONE0001");
const QString otherPhone = QStringLiteral("PHONE0002");

class MTPSessionTurnsTest : public testing::Test {
protected:
    // A session on a thread of its own that takes the phone's turn, notes its name and gives the turn
    // up at once.
    std::future<void> session(const QString& name, std::stop_token stop = {})
    {
        return std::async(std::launch::async, [this, name, stop] {
            MTPSessionTurn turn = turns.take(phone, stop);
            const std::lock_guard lock(mutex);
            order.append(name);
        });
    }

    bool waitForWaiting(std::size_t count) const
    {
        return waitUntil([&] { return turns.waitingCount(phone) == count; });
    }

    QStringList served() const
    {
        const std::lock_guard lock(mutex);
        return order;
    }

    MTPSessionTurns turns;
    mutable std::mutex mutex;
    QStringList order;
};

TEST_F(MTPSessionTurnsTest, SessionsOfOnePhoneTakeTurnsInTheOrderTheyAsked)
{
    std::optional<MTPSessionTurn> first = turns.take(phone);
    EXPECT_TRUE(turns.isHeld(phone));
    std::future<void> listing = session(QStringLiteral("listing"));
    ASSERT_TRUE(waitForWaiting(1));
    std::future<void> transfer = session(QStringLiteral("transfer"));
    ASSERT_TRUE(waitForWaiting(2));
    // Another phone is never held up by this one.
    EXPECT_TRUE(turns.takeIfFree(otherPhone).has_value());
    EXPECT_EQ(served(), QStringList());

    first.reset();
    listing.get();
    transfer.get();
    EXPECT_EQ(served(), QStringList({ "listing", "transfer" }));
    EXPECT_FALSE(turns.isHeld(phone));
    EXPECT_EQ(turns.waitingCount(phone), 0u);
}

TEST_F(MTPSessionTurnsTest, AWaitEndsAtItsStopRequestAndTheNextInLineGoesOn)
{
    std::optional<MTPSessionTurn> first = turns.take(phone);
    std::stop_source stop;
    std::future<void> cancelled = session(QStringLiteral("cancelled"), stop.get_token());
    ASSERT_TRUE(waitForWaiting(1));
    std::future<void> next = session(QStringLiteral("next"));
    ASSERT_TRUE(waitForWaiting(2));

    stop.request_stop();
    EXPECT_THROW(cancelled.get(), OperationCancelled);
    EXPECT_EQ(turns.waitingCount(phone), 1u);
    first.reset();
    next.get();
    EXPECT_EQ(served(), QStringList({ "next" }));

    std::stop_source stoppedBefore;
    stoppedBefore.request_stop();
    EXPECT_NO_THROW(turns.take(phone, stoppedBefore.get_token())) << "a free phone is not waited for";
}

TEST_F(MTPSessionTurnsTest, ATurnAtOnceOnlyWhenNobodyHoldsOrWaits)
{
    std::optional<MTPSessionTurn> taken = turns.takeIfFree(phone);
    ASSERT_TRUE(taken.has_value());
    EXPECT_FALSE(turns.takeIfFree(phone).has_value()) << "held";
    std::future<void> waiting = session(QStringLiteral("waiting"));
    ASSERT_TRUE(waitForWaiting(1));
    taken->end();
    waiting.get();
    EXPECT_TRUE(turns.takeIfFree(phone).has_value());

    // A turn moved on is given up once, by its last holder.
    MTPSessionTurn moved = turns.take(phone);
    MTPSessionTurn holder = std::move(moved);
    moved.end();
    EXPECT_TRUE(turns.isHeld(phone));
    holder.end();
    EXPECT_FALSE(turns.isHeld(phone));
}

TEST_F(MTPSessionTurnsTest, TheHoldingThreadCannotAskForASecondSession)
{
    const MTPSessionTurn held = turns.take(phone);
    EXPECT_THROW(turns.take(phone), std::logic_error);
    EXPECT_FALSE(turns.takeIfFree(phone).has_value());
    EXPECT_TRUE(turns.isHeld(phone));
    EXPECT_EQ(turns.waitingCount(phone), 0u);
}

} // namespace
