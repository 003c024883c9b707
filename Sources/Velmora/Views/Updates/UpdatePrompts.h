#pragma once

#include "Views/Updates/UpdateAlertView.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>

class QWidget;
class UpdateCheckerService;

// What one main window shows of the shared update checker: the sheet offering a newer version, the
// "newest version" alert and the failure alert, each while the checker's state asks for it. Every open
// window has its own; closing an alert in one window resets the state and so closes it in all.
class UpdatePrompts : public QObject {
    Q_OBJECT
public:
    // window must be a top-level widget; the prompts are modal to it and go with it.
    UpdatePrompts(UpdateCheckerService& service, QWidget* window);

    UpdateAlertView* updateSheet() const { return m_sheet; }
    QMessageBox* upToDateAlert() const { return m_upToDateAlert; }
    QMessageBox* failureAlert() const { return m_failureAlert; }

private:
    void followAvailableUpdate();
    void followUpToDate();
    void followFailure();
    QMessageBox* openAlert(
        QMessageBox::Icon icon, const QString& title, const QString& message, const char* objectName);

    UpdateCheckerService& m_service;
    QWidget* m_window;
    QPointer<UpdateAlertView> m_sheet;
    QPointer<QMessageBox> m_upToDateAlert;
    QPointer<QMessageBox> m_failureAlert;
};
