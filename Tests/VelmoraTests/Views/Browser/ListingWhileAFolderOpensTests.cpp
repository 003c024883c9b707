// The browser pane of the simulated iPhone, offscreen, while it opens a large folder whose listing the
// phone holds: a sync run that ends meanwhile, and Refresh, list the folder the pane is opening (or going
// back to), never the one it is leaving, and the history stays as the user made it.

#include "BrowserViewTestSupport.h"

#include "Fixtures/BackgroundWork.h"
#include "Fixtures/EventWait.h"
#include "Fixtures/SimulatedAppDevice.h"
#include "Fixtures/TemporarySettings.h"
#include "Services/AppNotifications.h"
#include "Services/Sync/SyncManager.h"
#include "Views/Browser/BreadcrumbBar.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QToolButton>

#include <functional>
#include <vector>

using namespace BrowserViewTesting;

namespace {

class ListingWhileAFolderOpensTest : public ::testing::Test {
protected:
    static constexpr int bigEntries = 400;

    ListingWhileAFolderOpensTest()
    {
        for (int index = 0; index < bigEntries; ++index)
            device.container->writeFile(
                QStringLiteral("/Photos/Big/IMG_%1.JPG").arg(index, 4, 10, QLatin1Char('0')), "x");
        device.container->makeFolder("/Photos/Big/Album");
        device.container->writeFile("/Photos/a.jpg", "a");
        // The folder of a sync pair on the same phone.
        device.container->writeFile("/Documents/notes.txt", "notes");
    }

    void SetUp() override
    {
        ASSERT_TRUE(local.isValid());
        FileBrowserController::Inputs inputs;
        inputs.device.udid = SimulatedAppDevice::udid;
        inputs.device.platform = DevicePlatform::iOS;
        inputs.app = AppInfo { SimulatedAppDevice::bundleId, "Journal", true, false };
        inputs.initialPath = QStringLiteral("/Photos");
        FileBrowserViewModel::Dependencies browsing;
        browsing.privateRoot = local.filePath("private");
        browsing.printLine = [](const QString&) {};
        // Where sync runs tell that they have ended.
        browsing.notifications = &AppNotifications::shared();
        browser = std::make_unique<FileBrowserView>(
            inputs, FileBrowserController::Environment {}, transfers, panels, browsing);
        browser->resize(900, 700);
        browser->show();
        ASSERT_TRUE(waitForContent(*browser, "fileTableView"));
        ASSERT_TRUE(waitUntil([&] { return rowNames(*browser) == QStringList({ "Big", "a.jpg" }); }));
    }

    void TearDown() override
    {
        if (device.container->isHolding())
            device.container->releaseRead();
        if (browser)
            EXPECT_TRUE(waitUntil([&] { return browser->viewModel().listingsEnded().isFinished(); }));
        browser.reset();
        waitForBackgroundWork();
        QCoreApplication::processEvents();
    }

    // Opens the folder by a double click on its row, and waits until it is shown.
    void open(const QString& name)
    {
        const QString path = browser->viewModel().currentPath() + "/" + name;
        doubleClickRow(*browser, name);
        ASSERT_TRUE(waitUntil([&] { return shows(path); })) << path.toStdString();
    }
    bool shows(const QString& path) const
    {
        return browser->viewModel().currentPath() == path && browser->viewModel().listingsEnded().isFinished()
            && browser->currentContentName() != "loadingState";
    }
    void goBack() { browser->breadcrumbBar()->findChild<QToolButton*>("breadcrumbBackButton")->click(); }

    // A run of a pair between a folder of this computer and /Documents on the same phone, from its start
    // to its end, as the sync menu's Sync Now starts it.
    void syncToItsEnd()
    {
        const std::unique_ptr<QSettings> store = settings.open();
        SyncManager manager(*store);
        manager.setRunDependencies(SyncManager::RunDependencies { {}, local.filePath("sync"), "Studio" });
        SyncPair pair;
        pair.id = QUuid::createUuid();
        pair.deviceUDID = SimulatedAppDevice::udid;
        pair.deviceName = "Anna's iPhone";
        pair.appBundleID = SimulatedAppDevice::bundleId;
        pair.appName = "Journal";
        pair.remoteFolderPath = "/Documents";
        pair.localFolderPath = local.filePath("Notes");
        manager.setSyncPairs({ pair });
        QObject context;
        int ended = 0;
        QObject::connect(&AppNotifications::shared(), &AppNotifications::velmoraSyncDidComplete, &context,
            [&](const SyncPair&) { ++ended; });
        DeviceInfo iPhone;
        iPhone.udid = SimulatedAppDevice::udid;
        iPhone.platform = DevicePlatform::iOS;
        const QFuture<void> run
            = manager.syncPair(pair, [iPhone] { return QList<DeviceInfo> { iPhone }; }, {});
        // The pane heard of the end before this test does: it follows the notice since it came on screen.
        ASSERT_TRUE(waitUntil([&] { return run.isFinished() && ended == 1; }));
        EXPECT_EQ(manager.syncPairs().value(0).status, SyncStatus::completed());
    }

    SimulatedAppDevice device;
    TransferViewModel transfers;
    ScriptedFilePanels panels;
    TemporarySettings settings;
    QTemporaryDir local;
    std::unique_ptr<FileBrowserView> browser;
};

TEST_F(ListingWhileAFolderOpensTest, TheFolderBeingOpenedIsListedNeverTheOneLeft)
{
    // What happens while the phone still lists the folder the pane goes to.
    struct Meanwhile {
        const char* name;
        std::function<void()> act;
    };
    const std::vector<Meanwhile> cases {
        { "a sync run ends", [this] { syncToItsEnd(); } },
        { "Refresh is pressed", [this] { action(*browser, "refreshAction")->trigger(); } },
    };
    for (const Meanwhile& meanwhile : cases) {
        SCOPED_TRACE(meanwhile.name);
        if (browser->viewModel().currentPath() != "/Photos") {
            goBack();
            ASSERT_TRUE(waitUntil([&] { return shows("/Photos"); }));
        }
        device.container->holdNext("ReadDirectory", "/Photos/Big");
        doubleClickRow(*browser, "Big");
        ASSERT_TRUE(waitUntil([&] { return device.container->isHolding(); }));
        ASSERT_TRUE(waitForContent(*browser, "loadingState"));

        meanwhile.act();
        device.container->releaseRead();

        ASSERT_TRUE(waitUntil([&] { return browser->viewModel().listingsEnded().isFinished(); }));
        EXPECT_EQ(browser->viewModel().currentPath(), "/Photos/Big");
        EXPECT_EQ(browser->currentContentName(), "fileTableView");
        EXPECT_EQ(rowNames(*browser).size(), bigEntries + 1);
        EXPECT_EQ(browser->viewModel().history(), QStringList({ "/Photos", "/Photos/Big" }));
        EXPECT_EQ(browser->viewModel().historyIndex(), 1);
        EXPECT_FALSE(browser->viewModel().errorMessage().has_value());
    }
}

// Back while the phone lists the folder gone back to, then Refresh: that folder shows, and Back and
// Forward still lead through every folder the user opened.
TEST_F(ListingWhileAFolderOpensTest, RefreshAfterBackKeepsTheHistory)
{
    open("Big");
    open("Album");
    device.container->holdNext("ReadDirectory", "/Photos/Big");
    goBack();
    ASSERT_TRUE(waitUntil([&] { return device.container->isHolding(); }));
    action(*browser, "refreshAction")->trigger();
    device.container->releaseRead();

    ASSERT_TRUE(waitUntil([&] { return browser->viewModel().listingsEnded().isFinished(); }));
    EXPECT_EQ(browser->viewModel().currentPath(), "/Photos/Big");
    EXPECT_EQ(rowNames(*browser).size(), bigEntries + 1);
    EXPECT_EQ(browser->viewModel().history(), QStringList({ "/Photos", "/Photos/Big", "/Photos/Big/Album" }));
    EXPECT_EQ(browser->viewModel().historyIndex(), 1);

    goBack();
    ASSERT_TRUE(waitUntil([&] { return shows("/Photos"); }));
    EXPECT_EQ(browser->viewModel().historyIndex(), 0);
}

} // namespace
