/*
 * Puts the front question of a DeletionConfirmationQueue on screen as a SyncDeletionAlert and
 * passes the user's answer back through answerFront. The queue's frontChanged signal calls
 * showFront again, and m_alert, a guarded pointer, keeps a second alert from opening while one is
 * already showing.
 */
#include "DeletionAlertPresenter.h"

#include "Services/Sync/DeletionConfirmationQueue.h"
#include "Views/Sync/SyncDeletionAlert.h"


DeletionAlertPresenter::DeletionAlertPresenter(
    DeletionConfirmationQueue& questions, std::function<QWidget*()> parentWindow, QObject* parent)
    : QObject(parent)
    , m_questions(questions)
    , m_parentWindow(std::move(parentWindow))
{
    // Queued: the next alert opens once the answered one has closed.
    connect(&m_questions, &DeletionConfirmationQueue::frontChanged, this, &DeletionAlertPresenter::showFront,
        Qt::QueuedConnection);
    showFront();
}

DeletionAlertPresenter::~DeletionAlertPresenter()
{
    if (m_alert) {
        // Disconnecting first keeps the destroyed handler from answering the question when the
        // presenter, not the user, ends the alert.
        m_alert->disconnect(this);
        delete m_alert;
    }
}

void DeletionAlertPresenter::showFront()
{
    const auto front = m_questions.front();
    if (m_alert || !front)
        return;
    QWidget* parent = m_parentWindow ? m_parentWindow() : nullptr;
    auto* alert = new SyncDeletionAlert(front->candidates, parent);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    if (!parent)
        alert->setWindowModality(Qt::ApplicationModal);
    m_alert = alert;
    connect(alert, &QMessageBox::finished, this, [this, alert] {
        // This drops the destroyed handler, so the deletion that follows under WA_DeleteOnClose
        // does not answer the same question a second time.
        alert->disconnect(this);
        m_alert = nullptr;
        answer(alert->answeredDelete());
    });
    // Closing the window under the alert takes the alert with it.
    connect(alert, &QObject::destroyed, this, [this] {
        m_alert = nullptr;
        answer(false);
    });
    alert->open();
}

void DeletionAlertPresenter::answer(bool deleteFiles)
{
    m_questions.answerFront(deleteFiles);
}
