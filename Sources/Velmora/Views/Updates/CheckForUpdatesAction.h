#pragma once

#include <QAction>

class UpdateCheckerService;

// The "Check for Updates…" menu command: starts a check the user asked for, and stays disabled while
// any check runs.
class CheckForUpdatesAction : public QAction {
    Q_OBJECT
public:
    CheckForUpdatesAction(UpdateCheckerService& service, QObject* parent = nullptr);
};
