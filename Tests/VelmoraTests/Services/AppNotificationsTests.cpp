/*
 * AppNotifications::shared() gives one object, and it lives on the application's main thread. Each
 * post call emits its signal at once to directly connected observers. An observer connected with a
 * queued connection gets the same value only once the event loop runs.
 */
#include "Fixtures/QtPrinters.h"
#include "Fixtures/SyncPrinting.h"
#include "Services/AppNotifications.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

namespace {

TEST(AppNotificationsTest, OneObjectOnTheGUIThreadCarriesWhatIsPosted)
{
    AppNotifications& notifications = AppNotifications::shared();
    EXPECT_EQ(&notifications, &AppNotifications::shared());
    EXPECT_EQ(notifications.thread(), QCoreApplication::instance()->thread());
    EXPECT_STREQ(AppNotifications::navigateToPathName, "Velmora_NavigateToPath");

    QSignalSpy spy(&notifications, &AppNotifications::velmoraNavigateToPath);
    notifications.postNavigateToPath(QStringLiteral("/Documents/Inbox"));
    // A value that is not a path string is carried as it is: the spy receives an int, not a
    // converted string.
    notifications.postNavigateToPath(42);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).value<QVariant>().toString(), "/Documents/Inbox");
    EXPECT_EQ(spy.at(1).at(0).value<QVariant>().typeId(), QMetaType::Int);
}

TEST(AppNotificationsTest, SyncDidCompleteCarriesThePairAlsoToAQueuedObserver)
{
    AppNotifications& notifications = AppNotifications::shared();
    EXPECT_STREQ(AppNotifications::syncDidCompleteName, "Velmora_SyncDidComplete");

    SyncPair pair;
    pair.id = QUuid::createUuid();
    pair.appName = QStringLiteral("Notes");
    pair.status = SyncStatus::error(QStringLiteral("Device disconnected"));

    QSignalSpy direct(&notifications, &AppNotifications::velmoraSyncDidComplete);
    QObject observer;
    QList<SyncPair> queued;
    QObject::connect(&notifications, &AppNotifications::velmoraSyncDidComplete, &observer,
        [&](const SyncPair& received) { queued.append(received); }, Qt::QueuedConnection);

    notifications.postSyncDidComplete(pair);
    ASSERT_EQ(direct.count(), 1);
    EXPECT_EQ(direct.at(0).at(0).value<SyncPair>(), pair);
    // The queued observer has received nothing yet, because the call is only posted. processEvents
    // delivers a SyncPair equal to the one posted.
    EXPECT_TRUE(queued.isEmpty());
    QCoreApplication::processEvents();
    EXPECT_EQ(queued, QList<SyncPair> { pair });
}

} // namespace
