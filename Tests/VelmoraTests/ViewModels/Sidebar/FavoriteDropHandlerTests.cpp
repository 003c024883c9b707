// Files dropped onto favourites: uploads into the window's queue, over the simulated MTP phone, the fake
// adb tool and the simulated iPhone.

#include "VelmoraTests/Services/Android/DeviceFileServiceTransferTestSupport.h"

#include "Fixtures/EventWait.h"
#include "Fixtures/LogCapture.h"
#include "Fixtures/SimulatedAppDevice.h"
#include "Fixtures/TransferPrinting.h"
#include "Services/Android/DeviceFileTransferBackend.h"
#include "Services/iOS/AFCClient.h"
#include "Services/iOS/LockdownSession.h"
#include "ViewModels/Browser/BrowserDragMimeData.h"
#include "ViewModels/Browser/FileBrowserViewModel.h"
#include "ViewModels/Sidebar/FavoriteDropHandler.h"
#include "ViewModels/Transfers/TransferViewModel.h"

#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QUrl>

using namespace DeviceFileServiceTesting;

namespace {

using Status = TransferJob::TransferStatus;

// Builds a favourite with a fresh id, named after the last non-empty part of its path, so the root
// path "/" gets an empty name.
DeviceFavorite favoriteAt(
    const QString& deviceUDID, const QString& path, const std::optional<QString>& appBundleId = std::nullopt)
{
    DeviceFavorite favorite;
    favorite.id = QUuid::createUuid();
    favorite.deviceUDID = deviceUDID;
    favorite.name = path.section(QLatin1Char('/'), -1, -1, QString::SectionSkipEmpty);
    favorite.path = path;
    favorite.appBundleId = appBundleId;
    return favorite;
}

// A drag that carries only file URLs, in the given order.
std::unique_ptr<QMimeData> filesDrag(const QStringList& paths)
{
    auto mimeData = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.append(QUrl::fromLocalFile(path));
    mimeData->setUrls(urls);
    return mimeData;
}

// The destination paths of all queued jobs in queue order, used to check the drop's file order and
// how paths are joined.
QStringList destinations(const TransferViewModel& queue)
{
    QStringList result;
    for (const TransferJob& job : queue.jobs())
        result.append(job.destinationPath);
    return result;
}

// Waits until the queue has no waiting or running jobs and is no longer busy, and reports whether
// that happened before waitUntil gave up.
bool allEnded(const TransferViewModel& queue)
{
    return waitUntil([&] { return !queue.hasWaitingOrRunningJobs() && !queue.isBusy(); });
}

TEST(FavoriteDropHandlerDrags, URLsAreOfferedAndOnlyLocalFilesAreTaken)
{
    QMimeData text;
    text.setText(QStringLiteral("/sdcard/DCIM"));
    // Plain text is refused even when it looks like a device path.
    EXPECT_FALSE(FavoriteDropHandler::acceptsDrag(text));
    // Offered by its format: what the URLs name is known only when they are read, at the drop.
    QMimeData web;
    web.setUrls({ QUrl(QStringLiteral("https://example.com/a.jpg")) });
    EXPECT_TRUE(FavoriteDropHandler::acceptsDrag(web));
    QMimeData mixed;
    mixed.setUrls({ QUrl(QStringLiteral("https://example.com/a.jpg")), QUrl::fromLocalFile("/tmp/b.jpg") });
    EXPECT_TRUE(FavoriteDropHandler::acceptsDrag(mixed));
    // droppedPaths keeps only local files, so the mixed drag yields just the local path.
    EXPECT_EQ(FavoriteDropHandler::droppedPaths(mixed), QStringList({ "/tmp/b.jpg" }));

    TransferViewModel queue;
    FavoriteDropHandler handler(&queue);
    DeviceInfo phone = androidDevice();
    // performDrop returns false when nothing local can be uploaded, and it queues nothing.
    EXPECT_FALSE(handler.performDrop(favoriteAt(phone.udid, "/sdcard"), phone, text));
    EXPECT_FALSE(handler.performDrop(favoriteAt(phone.udid, "/sdcard"), phone, web)) << "no local file";
    EXPECT_TRUE(queue.jobs().isEmpty());
}

TEST(FavoriteDropHandlerDrags, DragsOfBrowserEntriesAreNotOffered)
{
    // Another instance's browser drag: recognised by its own format, whatever URLs it offers too.
    QMimeData fromAnotherInstance;
    fromAnotherInstance.setUrls({ QUrl::fromLocalFile("/tmp/b.jpg") });
    fromAnotherInstance.setData(BrowserDragMimeData::itemIdsFormat, "/sdcard/b.jpg");
    // The browser's item-ids format gets the drag refused even though it also carries a local file
    // URL.
    EXPECT_FALSE(FavoriteDropHandler::acceptsDrag(fromAnotherInstance));

    TransferViewModel queue;
    FavoriteDropHandler handler(&queue);
    const DeviceInfo phone = androidDevice();
    EXPECT_FALSE(handler.performDrop(favoriteAt(phone.udid, "/sdcard"), phone, fromAnotherInstance));
    EXPECT_TRUE(queue.jobs().isEmpty());
}

TEST(FavoriteDropHandlerDrags, WithoutAQueueTheDropIsTakenAndNothingQueued)
{
    // Without a queue the drop is still reported as taken, but uploadsQueued is not emitted.
    FavoriteDropHandler handler(nullptr);
    const DeviceInfo phone = androidDevice();
    const auto drag = filesDrag({ "/tmp/a.jpg" });
    QSignalSpy queued(&handler, &FavoriteDropHandler::uploadsQueued);
    EXPECT_TRUE(handler.performDrop(favoriteAt(phone.udid, "/sdcard"), phone, *drag));
    EXPECT_TRUE(queued.isEmpty());
}

class FavoriteDropAndroidTest : public TransferFixture {
protected:
    void SetUp() override
    {
        TransferFixture::SetUp();
        // The queue uploads through the fixture's file service, so jobs reach the simulated MTP
        // phone or the fake adb tool.
        queue = std::make_unique<TransferViewModel>(std::make_shared<DeviceFileTransferBackend>(service()));
    }
    void TearDown() override
    {
        // Waits for the queue to settle and delivers pending events. The queue is destroyed before
        // the fixture because its backend uses the fixture's service.
        EXPECT_TRUE(allEnded(*queue));
        QCoreApplication::processEvents();
        queue.reset();
        TransferFixture::TearDown();
    }

    std::unique_ptr<TransferViewModel> queue;
};

TEST_F(FavoriteDropAndroidTest, ThreeFilesBecomeThreeUploadsInTheDragsOrder)
{
    FavoriteDropHandler handler(queue.get());
    // The files have distinct contents and a non-alphabetical order, so the destinations prove
    // that the drag's order is kept.
    const auto drag = filesDrag({ localFile("c.jpg", pattern(300)), localFile("a.jpg", pattern(100)),
        localFile("b.jpg", pattern(200)) });
    QSignalSpy queued(&handler, &FavoriteDropHandler::uploadsQueued);

    EXPECT_TRUE(handler.performDrop(favoriteAt(mtp.udid, "/sdcard/DCIM"), mtp, *drag));

    EXPECT_EQ(destinations(*queue),
        QStringList({ "/sdcard/DCIM/c.jpg", "/sdcard/DCIM/a.jpg", "/sdcard/DCIM/b.jpg" }));
    ASSERT_EQ(queued.size(), 1);
    // A single uploadsQueued for the whole drop, carrying the count of 3.
    EXPECT_EQ(queued.first().first().toInt(), 3);
    ASSERT_TRUE(allEnded(*queue));
    for (const TransferJob& job : queue->jobs())
        EXPECT_EQ(job.status, Status::completed) << job.error.value_or("").toStdString();
    // The content checks confirm that each file's bytes arrived under its own name.
    EXPECT_EQ(phoneContent("DCIM/a.jpg"), pattern(100));
    EXPECT_EQ(phoneContent("DCIM/c.jpg"), pattern(300));
}

TEST_F(FavoriteDropAndroidTest, AFavoriteAtTheRootGetsNoDoubleSlashAndTurboModeUsesTheTool)
{
    FavoriteDropHandler handler(queue.get());
    const QString file = localFile("notes.txt", "hello");
    const auto drag = filesDrag({ file });

    // A favourite at the root joins to /notes.txt rather than //notes.txt.
    EXPECT_TRUE(handler.performDrop(favoriteAt(turbo.udid, "/"), turbo, *drag));

    EXPECT_EQ(destinations(*queue), QStringList({ "/notes.txt" }));
    ASSERT_TRUE(allEnded(*queue));
    bool pushed = false;
    // The upload to the Turbo Mode phone must have run an adb push of the local file.
    for (const QStringList& invocation : fake.invocations())
        pushed = pushed || (invocation.value(0) == "push" && invocation.value(1) == file);
    EXPECT_TRUE(pushed);
}

class FavoriteDropIOSTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(local.isValid()); }
    void TearDown() override
    {
        EXPECT_TRUE(allEnded(queue));
        // Also waits for work on the global thread pool, then delivers pending events, so nothing
        // from the test is still running afterwards.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }

    QString localFile(const QString& name, const QByteArray& content)
    {
        QFile file(local.filePath(name));
        // A failed open or a short write is recorded as a test failure, but the path is returned
        // either way.
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            ADD_FAILURE() << "cannot write " << name.toStdString();
        return file.fileName();
    }

    DeviceInfo iPhone() const
    {
        DeviceInfo info;
        info.udid = SimulatedAppDevice::udid;
        info.platform = DevicePlatform::iOS;
        info.handle = 1;
        return info;
    }

    SimulatedAppDevice device;
    QTemporaryDir local;
    TransferViewModel queue;
};

TEST_F(FavoriteDropIOSTest, TheAppsContainerIsOpenedInTheBackgroundAndSharedByTheDropsUploads)
{
    device.container->makeFolder("/Documents");
    FavoriteDropHandler handler(&queue);
    QSignalSpy queued(&handler, &FavoriteDropHandler::uploadsQueued);
    const auto drag = filesDrag({ localFile("one.txt", "first"), localFile("two.txt", "second") });

    // performDrop returns true at once, and the jobs appear only after the container has been
    // opened.
    EXPECT_TRUE(handler.performDrop(
        favoriteAt(SimulatedAppDevice::udid, "/Documents", SimulatedAppDevice::bundleId), iPhone(), *drag));
    EXPECT_TRUE(queue.jobs().isEmpty()) << "nothing is queued before the container is open";

    // uploadsQueued arrives once the container is open and the jobs have been queued.
    ASSERT_TRUE(waitForSignal(queued));
    EXPECT_EQ(destinations(queue), QStringList({ "/Documents/one.txt", "/Documents/two.txt" }));
    ASSERT_TRUE(allEnded(queue));
    for (const TransferJob& job : queue.jobs())
        EXPECT_EQ(job.status, Status::completed) << job.error.value_or("").toStdString();
    EXPECT_EQ(device.container->readFile("/Documents/one.txt"), "first");
    EXPECT_EQ(device.container->readFile("/Documents/two.txt"), "second");
    // Only one house-arrest service start for two uploads shows that the drop's uploads share a
    // single client.
    EXPECT_EQ(device.simulator.startedServices(SimulatedAppDevice::udid),
        QStringList({ AFCClient::houseArrestService }))
        << "one client for the whole drop";
}

TEST_F(FavoriteDropIOSTest, AContainerThatCannotBeOpenedIsToldToTheUserAndQueuesNothing)
{
    FavoriteDropHandler handler(&queue);
    QSignalSpy failures(&handler, &FavoriteDropHandler::dropFailed);
    QSignalSpy queued(&handler, &FavoriteDropHandler::uploadsQueued);
    const auto drag = filesDrag({ localFile("one.txt", "first") });
    LogCapture log;

    DeviceFavorite favorite
        = favoriteAt(SimulatedAppDevice::udid, "/Documents", QStringLiteral("com.example.gone"));
    favorite.name = QStringLiteral("Reports");
    // Captures standard output around the drop so the printed line can be checked.
    testing::internal::CaptureStdout();
    // The drop is still reported as taken; the failure arrives later through dropFailed.
    EXPECT_TRUE(handler.performDrop(favorite, iPhone(), *drag));
    const bool failed = waitForSignal(failures);
    const QString printed = QString::fromStdString(testing::internal::GetCapturedStdout());

    ASSERT_TRUE(failed);
    // One line on standard output, as the browser's and the update check's failures.
    EXPECT_TRUE(printed.startsWith("FavoriteDropDelegate iOS AFC error: ")) << printed.toStdString();
    EXPECT_TRUE(printed.endsWith('\n'));
    EXPECT_EQ(printed.count('\n'), 1);
    // The message for the user names the favourite in curly quotes, followed by the error.
    const QString message = failures.first().first().toString();
    EXPECT_TRUE(
        message.startsWith(QString::fromUtf8("The files could not be uploaded to \u201CReports\u201D: ")))
        << message.toStdString();
    // The same error is logged exactly once as a warning in the UI category.
    const QStringList lines = log.texts("com.brantholm.velmora.ui", QtWarningMsg);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().startsWith("FavoriteDropDelegate iOS AFC error: "))
        << lines.first().toStdString();
    EXPECT_TRUE(queued.isEmpty());
    EXPECT_TRUE(queue.jobs().isEmpty());
}

TEST_F(FavoriteDropIOSTest, AnUnreachableDeviceIsToldToTheUser)
{
    // An opener whose lockdown session is given a pause callback that returns at once, so retries
    // do not slow the test.
    const FavoriteDropHandler::AFCOpener withoutPauses = [](const QString& udid, const QString& bundleId) {
        LockdownSession session(udid, [](std::chrono::milliseconds) {});
        return std::make_shared<AFCClient>(session, bundleId);
    };
    FavoriteDropHandler handler(&queue, withoutPauses);
    QSignalSpy failures(&handler, &FavoriteDropHandler::dropFailed);
    const auto drag = filesDrag({ localFile("one.txt", "first") });
    DeviceInfo unplugged = iPhone();
    // A udid that the simulated device does not answer to.
    unplugged.udid = QStringLiteral("00008030-0000000000000000");
    LogCapture log;

    EXPECT_TRUE(handler.performDrop(
        favoriteAt(unplugged.udid, "/Documents", SimulatedAppDevice::bundleId), unplugged, *drag));

    ASSERT_TRUE(waitForSignal(failures));
    EXPECT_TRUE(queue.jobs().isEmpty());
}

TEST_F(FavoriteDropIOSTest, AFavoriteWithoutAnAppQueuesNothingAndSaysNothing)
{
    FavoriteDropHandler handler(&queue);
    QSignalSpy failures(&handler, &FavoriteDropHandler::dropFailed);
    QSignalSpy queued(&handler, &FavoriteDropHandler::uploadsQueued);
    const auto drag = filesDrag({ localFile("one.txt", "first") });

    // Without an app bundle id, an iOS favourite has no container to upload into: the drop is
    // taken, but nothing is queued or reported.
    EXPECT_TRUE(handler.performDrop(favoriteAt(SimulatedAppDevice::udid, "/Documents"), iPhone(), *drag));
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();

    EXPECT_TRUE(failures.isEmpty());
    EXPECT_TRUE(queued.isEmpty());
    EXPECT_TRUE(queue.jobs().isEmpty());
    // No lockdown request was made at all, so the drop never tried to reach the device.
    EXPECT_TRUE(device.simulator.lockdownRequests(SimulatedAppDevice::udid).isEmpty());
}

} // namespace
