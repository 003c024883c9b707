/*
 * Ties the action's enabled state to the service's checking flag and asks the service for a check
 * when the action is triggered.
 */
#include "CheckForUpdatesAction.h"

#include "Services/Updates/UpdateCheckerService.h"
#include "ViewModels/Updates/UpdatePromptContent.h"

CheckForUpdatesAction::CheckForUpdatesAction(UpdateCheckerService& service, QObject* parent)
    : QAction(UpdatePromptContent::menuItemTitle, parent)
{
    setObjectName(QStringLiteral("checkForUpdatesAction"));
    setMenuRole(QAction::ApplicationSpecificRole);
    // Set once here, because isCheckingChanged reports only later changes.
    setEnabled(!service.isChecking());
    connect(&service, &UpdateCheckerService::isCheckingChanged, this,
        [this, &service] { setEnabled(!service.isChecking()); });
    connect(this, &QAction::triggered, &service, [&service] { service.checkForUpdates(true); });
}
