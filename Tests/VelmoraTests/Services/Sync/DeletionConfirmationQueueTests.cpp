/*
 * Tests DeletionConfirmationQueue, which holds deletion questions in arrival order. It exposes the
 * oldest question through front and frontChanged, and passes each answer to the confirmation of
 * the run that asked it. Each test takes the confirmation's result future before enqueueing, so it
 * can see which question got answered.
 */
#include "Services/Sync/DeletionConfirmationQueue.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

QList<DeletionCandidate> candidates(const QString& path)
{
    // Builds one candidate with a fresh id, which is enough to tell questions apart by path.
    return { DeletionCandidate { QUuid::createUuid(), path, DeletionCandidate::DeletionLocation::localMac } };
}

// Requires the answer to be there already, without waiting. get consumes the future, so call this
// once per future.
bool answerOf(std::future<bool>& result)
{
    EXPECT_EQ(result.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    return result.get();
}

TEST(DeletionConfirmationQueueTest, AsksInArrivalOrderAndAnswersEachRunItsOwnQuestion)
{
    DeletionConfirmationQueue queue;
    QSignalSpy fronts(&queue, &DeletionConfirmationQueue::frontChanged);
    DeletionConfirmation first;
    DeletionConfirmation second;
    std::future<bool> firstAnswer = first.result();
    std::future<bool> secondAnswer = second.result();

    // The confirmations go in as copies, yet the answer still reaches the futures taken from the
    // originals.
    queue.enqueue(candidates("a.txt"), first);
    queue.enqueue(candidates("b.txt"), second);
    EXPECT_EQ(fronts.count(), 1); // the second waits behind the first
    ASSERT_EQ(queue.size(), 2);
    EXPECT_EQ(queue.front()->candidates[0].relativePath, "a.txt");

    queue.answerFront(true);
    EXPECT_TRUE(answerOf(firstAnswer));
    EXPECT_EQ(fronts.count(), 2);
    EXPECT_EQ(queue.front()->candidates[0].relativePath, "b.txt");
    EXPECT_FALSE(second.isAnswered());

    queue.answerFront(false);
    EXPECT_FALSE(answerOf(secondAnswer));
    EXPECT_FALSE(queue.front().has_value());
    queue.answerFront(true); // nothing left: nothing happens
    // There are three signals: the first arrival and each of the two answers; answering an empty
    // queue emits none.
    EXPECT_EQ(fronts.count(), 3);
}

TEST(DeletionConfirmationQueueTest, QuestionsStillQueuedWhenTheQueueGoesAreAnsweredNo)
{
    std::future<bool> asked;
    std::future<bool> waiting;
    {
        DeletionConfirmationQueue queue;
        DeletionConfirmation first;
        DeletionConfirmation second;
        asked = first.result();
        waiting = second.result();
        queue.enqueue(candidates("a.txt"), std::move(first));
        queue.enqueue(candidates("b.txt"), std::move(second));
    }
    EXPECT_FALSE(answerOf(asked));
    EXPECT_FALSE(answerOf(waiting));
}

TEST(DeletionConfirmationQueueTest, AQuestionAnsweredAlreadyIsNotQueued)
{
    DeletionConfirmationQueue queue;
    DeletionConfirmation confirmation;
    confirmation.answer(true);
    queue.enqueue(candidates("a.txt"), confirmation);
    // A confirmation that is already answered is dropped on enqueue and never shown.
    EXPECT_EQ(queue.size(), 0);
}

} // namespace
