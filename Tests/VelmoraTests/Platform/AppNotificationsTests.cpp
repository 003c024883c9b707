/*
 * Checks that AppNotifications is one shared object living on the application's main thread.
 * Posting a navigate-to-path value emits velmoraNavigateToPath carrying that value inside a
 * QVariant.
 */
#include "Platform/AppNotifications.h"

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
    notifications.postNavigateToPath(42);
    // The spy sees both emissions right after the posts, with no event loop run in between. A
    // non-string value arrives unchanged as an int.
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).value<QVariant>().toString(), "/Documents/Inbox");
    EXPECT_EQ(spy.at(1).at(0).value<QVariant>().typeId(), QMetaType::Int);
}

} // namespace
