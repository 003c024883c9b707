/*
 * Keeps the questions in a list whose first element is the one being asked. frontChanged fires
 * only when that front changes.
 */
#include "DeletionConfirmationQueue.h"

DeletionConfirmationQueue::DeletionConfirmationQueue(QObject* parent)
    : QObject(parent)
{
}

void DeletionConfirmationQueue::enqueue(
    const QList<DeletionCandidate>& candidates, DeletionConfirmation confirmation)
{
    // Such a question would hold the front without anyone waiting for its answer.
    if (confirmation.isAnswered())
        return;
    m_requests.append(Request { candidates, std::move(confirmation) });
    // A size of one means the list was empty, so the new question is now the front; later arrivals
    // wait without a signal.
    if (m_requests.size() == 1)
        emit frontChanged();
}

std::optional<DeletionConfirmationQueue::Request> DeletionConfirmationQueue::front() const
{
    if (m_requests.isEmpty())
        return std::nullopt;
    return m_requests.constFirst();
}

void DeletionConfirmationQueue::answerFront(bool deleteFiles)
{
    if (m_requests.isEmpty())
        return;
    const Request answered = m_requests.takeFirst();
    answered.confirmation.answer(deleteFiles);
    // The signal fires even when the queue is now empty, so the view can clear the question.
    emit frontChanged();
}
