#pragma once

#include "Models/Sync/SyncPair.h"

#include <QObject>
#include <QVariant>

// The application-wide notices that one part of the program posts and any other may observe, one
// signal per notice. Lives on the GUI thread; post from elsewhere with a queued call.
class AppNotifications : public QObject {
    Q_OBJECT

public:
    // The notices' names, kept so that logs and tests can name them.
    static constexpr const char* navigateToPathName = "Velmora_NavigateToPath";
    static constexpr const char* syncDidCompleteName = "Velmora_SyncDidComplete";

    static AppNotifications& shared();

    // An open browser navigates to the folder path carried as a string; any other object is ignored
    // by the receiver. Nothing in the application posts it yet; the browser is ready for a poster.
    void postNavigateToPath(const QVariant& object) { emit velmoraNavigateToPath(object); }
    // A sync run ended, carrying its pair as the run left it. Every open browser lists its folder again
    // and refreshes its device's storage figures, whichever pair it was.
    void postSyncDidComplete(const SyncPair& pair) { emit velmoraSyncDidComplete(pair); }

signals:
    void velmoraNavigateToPath(const QVariant& object);
    void velmoraSyncDidComplete(const SyncPair& pair);

private:
    AppNotifications() = default;
};
