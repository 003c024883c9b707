// A phone whose name is blank is named as one without a name, in the pane's title ("Android Device") and
// in the device-storage app that the pane gives the sync manager ("Android Storage", and so in the sync
// pairs made from it).

#include "Fixtures/TemporarySettings.h"
#include "Services/AppNotifications.h"
#include "Services/Sync/SyncManager.h"
#include "ViewModels/Browser/FileBrowserController.h"
#include "ViewModels/Transfers/TransferViewModel.h"

#include <QSettings>
#include <gtest/gtest.h>

namespace {

TEST(FileBrowserControllerBlankNameTest, ABlankAndroidNameIsNamedAsNoName)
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
        const bool named = name == "Pixel 8";
        EXPECT_EQ(pane.windowTitle(), named ? "Pixel 8" : "Android Device");
        EXPECT_EQ(sync.activeApp()->displayName, named ? "Pixel 8" : "Android Storage");
        pane.handleDisappear();
    }
}

} // namespace
