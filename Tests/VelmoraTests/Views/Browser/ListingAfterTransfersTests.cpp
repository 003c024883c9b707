// The listing of the folder on screen after transfers, offscreen: a run of uploads chosen with the
// toolbar's Upload Files… into a folder of many entries of the simulated iPhone is followed by one
// listing, which waits until the window's queue rests and keeps the entries on screen; a folder is
// listed once at a time, also over the fake adb tool, where every listing is a process of its own.

#include "BrowserViewTestSupport.h"
#include "VelmoraTests/Services/Android/DeviceFileServiceTransferTestSupport.h"

#include "Fixtures/BackgroundWork.h"
#include "Fixtures/EventWait.h"
#include "Fixtures/SimulatedAppDevice.h"
#include "Services/Android/DeviceFileTransferBackend.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

using namespace BrowserViewTesting;

namespace {

class ListingAfterTransfersTest : public ::testing::Test {
protected:
    static constexpr int folderEntries = 500;

    ListingAfterTransfersTest()
    {
        for (int index = 0; index < folderEntries; ++index)
            device.container->writeFile(
                QStringLiteral("/Photos/IMG_%1.JPG").arg(index, 4, 10, QLatin1Char('0')), "x");
        device.container->makeFolder("/Photos/Trips");
        phone.udid = SimulatedAppDevice::udid;
    }

    void SetUp() override
    {
        ASSERT_TRUE(local.isValid());
        FileBrowserController::Inputs inputs;
        inputs.device = phone;
        inputs.app = AppInfo { SimulatedAppDevice::bundleId, "Journal", true, false };
        inputs.initialPath = QStringLiteral("/Photos");
        FileBrowserViewModel::Dependencies browsing;
        browsing.privateRoot = local.filePath("private");
        browsing.printLine = [](const QString&) {};
        browser = std::make_unique<FileBrowserView>(
            inputs, FileBrowserController::Environment {}, transfers, panels, browsing);
        browser->resize(900, 700);
        browser->show();
        ASSERT_TRUE(waitForContent(*browser, "fileTableView"));
        ASSERT_TRUE(waitUntil([&] { return rowNames(*browser).size() == folderEntries + 1; }));
        QObject::connect(&browser->viewModel(), &FileBrowserViewModel::isLoadingChanged,
            &browser->viewModel(), [this] { loadingPagesShown += browser->viewModel().isLoading() ? 1 : 0; });
        device.container->clearRequests();
    }

    void TearDown() override
    {
        EXPECT_TRUE(waitUntil([&] { return !transfers.isBusy(); }));
        if (browser)
            EXPECT_TRUE(waitUntil([&] { return listingsHaveEnded(); }));
        browser.reset();
        waitForBackgroundWork();
        QCoreApplication::processEvents();
    }

    QStringList localFiles(const QString& stem, int count)
    {
        QStringList paths;
        for (int index = 0; index < count; ++index) {
            const QString path = local.filePath(QStringLiteral("%1_%2.jpg").arg(stem).arg(index));
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(20'000 + index, char('a' + index % 26)));
            paths.append(path);
        }
        return paths;
    }
    // The toolbar's Upload Files…, answered with these files.
    void uploadWithThePanel(const QStringList& paths)
    {
        panels.filesToUpload = paths;
        auto* files = browser->findChild<QAction*>(QStringLiteral("uploadFilesAction"));
        ASSERT_NE(files, nullptr);
        files->trigger();
    }
    int listingsOf(const QString& folder) const
    {
        int listings = 0;
        for (const SimulatedAFCServer::Request& request : device.container->requests("ReadDirectory"))
            listings += request.path == folder ? 1 : 0;
        return listings;
    }
    bool shows(const QString& name) { return rowNames(*browser).contains(name); }
    bool listingsHaveEnded() const { return browser->viewModel().listingsEnded().isFinished(); }

    SimulatedAppDevice device;
    DeviceInfo phone;
    TransferViewModel transfers;
    ScriptedFilePanels panels;
    QTemporaryDir local;
    std::unique_ptr<FileBrowserView> browser;
    int loadingPagesShown = 0;
};

TEST_F(ListingAfterTransfersTest, ARunOfUploadsIntoALargeFolderIsFollowedByOneListing)
{
    clickRow(*browser, "IMG_0002.JPG");
    const QStringList run = localFiles("upload", 20);
    uploadWithThePanel(run);
    ASSERT_EQ(transfers.jobs().size(), 20);

    ASSERT_TRUE(waitUntilEnded(transfers));
    ASSERT_TRUE(waitUntil([&] { return shows("upload_19.jpg") && listingsHaveEnded(); }));
    EXPECT_EQ(rowNames(*browser).size(), folderEntries + 1 + 20);
    EXPECT_EQ(listingsOf("/Photos"), 1);
    // The entries stayed on screen, and with them what the user had selected.
    EXPECT_EQ(loadingPagesShown, 0);
    EXPECT_EQ(browser->viewModel().selectedItems(), QSet<QString>({ "/Photos/IMG_0002.JPG" }));

    // A run whose last job fails ends all the same: the uploads before it are listed, once.
    device.container->clearRequests();
    QStringList broken = localFiles("more", 3);
    broken.append(local.filePath("gone.jpg"));
    uploadWithThePanel(broken);
    ASSERT_TRUE(waitUntilEnded(transfers));
    ASSERT_TRUE(waitUntil([&] { return shows("more_2.jpg") && listingsHaveEnded(); }));
    EXPECT_EQ(statusesOf(transfers).last().left(6), "Failed");
    EXPECT_EQ(listingsOf("/Photos"), 1);
    EXPECT_EQ(loadingPagesShown, 0);
}

// A listing of the folder under way is followed by exactly one more for everything asked meanwhile.
TEST_F(ListingAfterTransfersTest, RefreshPressedWhileTheFolderIsListedListsItOnceMoreAfterIt)
{
    device.container->holdNext("ReadDirectory", "/Photos");
    action(*browser, "refreshAction")->trigger();
    ASSERT_TRUE(waitUntil([&] { return device.container->isHolding(); }));
    action(*browser, "refreshAction")->trigger();
    action(*browser, "refreshAction")->trigger();
    device.container->releaseRead();

    ASSERT_TRUE(waitUntil([&] { return listingsHaveEnded(); }));
    EXPECT_EQ(listingsOf("/Photos"), 2);
    EXPECT_EQ(browser->currentContentName(), "fileTableView");
}

// The user opens another folder while a run goes on: the listing after the run lists that folder and
// does not take the pane back to the one it left.
TEST_F(ListingAfterTransfersTest, AFolderOpenedDuringARunStaysOpen)
{
    device.container->holdNext("FileWrite", "/Photos/");
    browser->controller().upload(localFiles("run", 2));
    ASSERT_TRUE(waitUntil([&] { return device.container->isHolding(); }));
    doubleClickRow(*browser, "Trips");
    ASSERT_TRUE(waitForContent(*browser, "loadingState"));
    device.container->releaseRead();
    ASSERT_TRUE(waitUntilEnded(transfers));

    ASSERT_TRUE(waitUntil([&] { return listingsHaveEnded(); }));
    EXPECT_EQ(browser->viewModel().currentPath(), "/Photos/Trips");
    EXPECT_EQ(browser->currentContentName(), "emptyFolderState");
    EXPECT_EQ(browser->viewModel().history(), QStringList({ "/Photos", "/Photos/Trips" }));
    EXPECT_TRUE(device.container->exists("/Photos/run_1.jpg"));
}

// ---- Over the fake adb tool: every listing is an `ls` run of its own ----

class ListingAfterTransfersTurboTest : public DeviceFileServiceTesting::TransferFixture {
protected:
    void SetUp() override
    {
        TransferFixture::SetUp();
        transfers
            = std::make_unique<TransferViewModel>(std::make_shared<DeviceFileTransferBackend>(service()));
        ASSERT_TRUE(fake.writeFile("DCIM/a.jpg", "a"));
        ASSERT_TRUE(fake.writeFile("DCIM/b.jpg", "b"));
        browser = shownAndroidBrowser(service(), *transfers, panels,
            DeviceFileServiceTesting::androidDevice(ProtocolMode::adbTurbo), QStringLiteral("/sdcard/DCIM"));
        ASSERT_TRUE(waitForContent(*browser, "fileTableView"));
        ASSERT_TRUE(waitUntil([&] { return rowNames(*browser).size() == 2; }));
    }

    void TearDown() override
    {
        EXPECT_TRUE(waitUntil([&] { return !transfers->isBusy(); }));
        if (browser)
            EXPECT_TRUE(waitUntil([&] { return browser->viewModel().listingsEnded().isFinished(); }));
        browser.reset();
        waitForBackgroundWork();
        QCoreApplication::processEvents();
        transfers.reset();
        TransferFixture::TearDown();
    }

    int listingsOfDCIM() const
    {
        int listings = 0;
        for (const QStringList& run : fake.invocations("shell"))
            listings += run.join(' ').contains("ls -la '/sdcard/DCIM/'") ? 1 : 0;
        return listings;
    }

    std::unique_ptr<TransferViewModel> transfers;
    ScriptedFilePanels panels;
    std::unique_ptr<FileBrowserView> browser;
};

TEST_F(ListingAfterTransfersTurboTest, TheFolderIsListedOnceAtATime)
{
    const int before = listingsOfDCIM();
    fake.holdNext("shell TZ=UTC ls -la '/sdcard/DCIM/'");
    action(*browser, "refreshAction")->trigger();
    ASSERT_TRUE(waitUntil([&] { return fake.isHolding(); }));
    // Asked again while the phone still lists it: Refresh, and an upload into the folder that ends.
    action(*browser, "refreshAction")->trigger();
    browser->controller().upload({ localFile("up/c.jpg", "c") });
    ASSERT_TRUE(waitUntilEnded(*transfers));
    ASSERT_EQ(statusesOf(*transfers), QStringList({ "Completed" }));
    EXPECT_EQ(listingsOfDCIM(), before + 1) << "no second listing while the first runs";

    fake.release();
    ASSERT_TRUE(waitUntil([&] { return rowNames(*browser).contains("c.jpg"); }));
    ASSERT_TRUE(waitUntil([&] { return browser->viewModel().listingsEnded().isFinished(); }));
    EXPECT_EQ(listingsOfDCIM(), before + 2);
}

} // namespace
