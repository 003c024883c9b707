#pragma once

#include "Services/Sync/DeletionCandidate.h"
#include "Services/Sync/DeletionConfirmation.h"

#include <QList>
#include <QObject>

#include <optional>

// The deletion questions of all sync runs of the application, asked one at a time in the order the runs
// asked them. Any number of runs may wait at once (Sync Now beside Sync All, several windows); each
// waits until its own question is answered. The questions outlive the menu that started their runs:
// closing a menu or a window leaves them queued. A question still queued when the queue goes counts as
// answered "no", since its confirmation is dropped unanswered.
//
// Lives on the GUI thread; one per application.
class DeletionConfirmationQueue : public QObject {
    Q_OBJECT
public:
    struct Request {
        QList<DeletionCandidate> candidates;
        DeletionConfirmation confirmation;
    };

    explicit DeletionConfirmationQueue(QObject* parent = nullptr);

    // Queues the question; a confirmation answered already (elsewhere) is not queued.
    void enqueue(const QList<DeletionCandidate>& candidates, DeletionConfirmation confirmation);
    // The question to ask now; none while the queue is empty.
    std::optional<Request> front() const;
    qsizetype size() const { return m_requests.size(); }
    // Answers the question at the front and moves on to the next; nothing when the queue is empty.
    void answerFront(bool deleteFiles);

signals:
    // The question at the front changed: a first one arrived, or the front one was answered.
    void frontChanged();

private:
    QList<Request> m_requests;
};
