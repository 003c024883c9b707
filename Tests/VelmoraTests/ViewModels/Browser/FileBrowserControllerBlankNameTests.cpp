// A phone whose name is blank is named as one without a name, alike in the pane's title and in the
// device-storage app that the pane gives the sync manager (and so in the sync pairs made from it).

#include "Fixtures/TemporarySettings.h"
#include "Services/AppNotifications.h"
#include "Services/Sync/SyncManager.h"
#include "ViewModels/Browser/FileBrowserController.h"
#include "ViewModels/Transfers/TransferViewModel.h"

#include <QSettings>
#include <gtest/gtest.h>

namespace {

TEST(FileBrowserControllerBlankNameTest, ABlankAndroidNameGivesTheStorageAppTheShownName)
{
    TemporarySettings store;
    const std::unique_ptr<QSettings> settings = store.open();
    SyncManager sync(*settings);
    TransferViewModel transfers;
    for (const std::optional<QString>& name : { std::optional<QString>(), std::optional<QString>(""),
             std::optional<QString>("   "), std::optional<QString>("Pixel 8") }) {
        SCOPED_TRACE(name.value_or("(none)").toStdString());
        FileBrowserController::Inputs inputs;
        inputs.device.udid = QStringLiteral("R58M12ABCDE");
        inputs.device.platform = DevicePlatform::android;
        inputs.device.deviceName = name;
        FileBrowserViewModel::Dependencies browsing;
        browsing.printLine = [](const QString&) {};
        browsing.notifications = &AppNotifications::shared();
        FileBrowserController pane(
            inputs, FileBrowserController::Environment { nullptr, &sync, nullptr }, transfers, browsing);
        pane.handleAppear();
        ASSERT_TRUE(sync.activeApp());
        EXPECT_EQ(sync.activeApp()->displayName, inputs.device.shownName());
        EXPECT_EQ(sync.activeApp()->displayName, pane.windowTitle());
        EXPECT_EQ(sync.activeApp()->displayName, name == "Pixel 8" ? "Pixel 8" : "Android Device");
        pane.handleDisappear();
    }
}

} // namespace
