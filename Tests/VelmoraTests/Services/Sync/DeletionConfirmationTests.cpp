/*
 * Tests DeletionConfirmation. All copies share one answer, and the first answer from any copy is
 * the one the result future gets. Losing every copy unanswered resolves the future to no, and
 * answer may be called from another thread.
 */
#include "Services/Sync/DeletionConfirmation.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

namespace {

TEST(DeletionConfirmationTest, TheFirstAnswerOfAnyCopyCounts)
{
    DeletionConfirmation confirmation;
    std::future<bool> result = confirmation.result();
    const DeletionConfirmation kept = confirmation;
    EXPECT_FALSE(kept.isAnswered());
    kept.answer(true);
    confirmation.answer(false);
    EXPECT_TRUE(confirmation.isAnswered());
    EXPECT_TRUE(result.get());
}

TEST(DeletionConfirmationTest, AConfirmationDroppedUnansweredAnswersNo)
{
    std::future<bool> result;
    {
        DeletionConfirmation confirmation;
        result = confirmation.result();
        std::optional<DeletionConfirmation> queued = confirmation;
        queued.reset();
        // The original is still alive, so dropping one copy leaves the question open.
        EXPECT_EQ(result.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    }
    EXPECT_FALSE(result.get());
}

TEST(DeletionConfirmationTest, MayBeAnsweredFromAnotherThread)
{
    DeletionConfirmation confirmation;
    std::future<bool> result = confirmation.result();
    // The lambda holds a copy, and answer works on that const copy.
    std::thread([confirmation] { confirmation.answer(true); }).join();
    EXPECT_TRUE(result.get());
}

} // namespace
