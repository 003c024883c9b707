#pragma once

#include <QObject>
#include <QPointer>

#include "Views/Sync/SyncDeletionAlert.h"

#include <functional>

class DeletionConfirmationQueue;
class QWidget;

// Asks the application's queued deletion questions, one alert at a time, over the window that
// parentWindow names when the question comes to the front (a free-standing alert when it names none).
// An alert that goes without an answer (its window was closed) answers "no", so its run goes on.
class DeletionAlertPresenter : public QObject {
    Q_OBJECT
public:
    DeletionAlertPresenter(DeletionConfirmationQueue& questions, std::function<QWidget*()> parentWindow,
        QObject* parent = nullptr);
    ~DeletionAlertPresenter() override;

    // The alert on show; none while no question waits.
    SyncDeletionAlert* alert() const { return m_alert; }

private:
    void showFront();
    void answer(bool deleteFiles);

    DeletionConfirmationQueue& m_questions;
    std::function<QWidget*()> m_parentWindow;
    QPointer<SyncDeletionAlert> m_alert;
};
