#include "Services/AppNotifications.h"

#include <QCoreApplication>
#include <QThread>

AppNotifications& AppNotifications::shared()
{
    // Observers connect to it from the GUI thread and expect their slots there, whichever thread
    // happened to ask for it first.
    static AppNotifications* instance = [] {
        auto* notifications = new AppNotifications;
        if (auto* app = QCoreApplication::instance())
            notifications->moveToThread(app->thread());
        return notifications;
    }();
    return *instance;
}
