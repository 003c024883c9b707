// Preview copies of the browser's view model: iOS entries downloaded into the private preview cache over
// the simulated iPhone, Android entries staged by the Android file service over the simulated MTP phone.

#include "VelmoraTests/Services/Android/DeviceFileServiceTestSupport.h"

#include "FileBrowserTestSupport.h"
#include "Fixtures/EventWait.h"
#include "Fixtures/Gate.h"
#include "Fixtures/SimulatedAppDevice.h"
#include "Platform/ModificationTime.h"
#include "Platform/Background.h"
#include "Services/iOS/AFCClient.h"
#include "ViewModels/Browser/FileBrowserViewModel.h"
#include "ViewModels/Preview/PreviewDocumentLoader.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <atomic>
#include <sys/stat.h>

namespace {

using PreviewCopy = QFuture<std::optional<QString>>;

// Waits for the future and returns its single result. It returns the string "(unfinished)" in two
// cases: when the wait gives up, or when the future ends with no result, as a canceled one does.
// The copy tests then fail on a wrong value instead of hanging, and result() is only read when one
// exists.
std::optional<QString> settled(const PreviewCopy& copy)
{
    if (!waitUntil([&] { return copy.isFinished(); }) || copy.resultCount() == 0)
        return QStringLiteral("(unfinished)");
    return copy.result();
}

// An unopenable path yields "(unreadable)" rather than an empty array, so a missing copy never
// matches expected contents. An empty file, however, still reads as empty.
QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// Only the permission bits are kept: the mask 0777 drops the file type and the setuid, setgid and
// sticky bits. A directory whose st_mode is 040700 gives 0700. A failed stat gives -1, which never
// equals a mode the tests expect.
int modeOf(const QString& path)
{
    struct stat info { };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

// Every file below folder, relative to it.
QStringList filesBelow(const QString& folder)
{
    QStringList files;
    // Only files are listed, so empty folders left behind do not count. QDir::Hidden makes
    // dot-files count too, and Subdirectories descends into every level below folder.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(folder).relativeFilePath(it.next()));
    // Sorting makes the result independent of the order the iterator visits entries.
    files.sort();
    return files;
}

// Builds the smallest entry the preview calls need, with the name taken from the last path
// component: "/Trips/a.txt" gives "a.txt". Tests pass the byte count of the file's contents as
// size; "trip notes" is 10 bytes.
FileItem fileAt(const QString& path, qint64 size)
{
    FileItem item;
    item.name = QFileInfo(path).fileName();
    item.path = path;
    item.size = size;
    return item;
}

// Each test gets a fresh simulated iPhone holding two files named a.txt in different folders plus
// an empty /Photos. The view model is built and its connect is started by the member initializers,
// and SetUp waits for that connect to finish.
class FileBrowserViewModelPreviewTest : public ::testing::Test {
protected:
    // Member initializers run before this body, so connect is already under way when these files
    // are written. The tests only read the files after SetUp has waited.
    FileBrowserViewModelPreviewTest()
    {
        device.container->writeFile("/Trips/a.txt", "trip notes");
        device.container->writeFile("/Work/a.txt", "work notes");
        device.container->makeFolder("/Photos");
    }

    void SetUp() override
    {
        // Both the view model and cacheFolder() build their paths from this temporary directory.
        ASSERT_TRUE(privateRoot.isValid());
        // ASSERT in SetUp stops the test before its body runs, so no preview is asked of a pane
        // that is still connecting.
        ASSERT_TRUE(waitUntil([&] { return connecting.isFinished(); }));
        // Every iOS test below needs a connected AFC client, because without one no copy is made
        // (see PaneWithoutAClientGivesNoCopy).
        ASSERT_NE(viewModel->afcClient(), nullptr);
    }

    void TearDown() override
    {
        // The view model goes first so its background work ends while the simulated device still
        // exists. processEvents then delivers events queued during that teardown before the other
        // members are destroyed.
        viewModel.reset();
        QCoreApplication::processEvents();
    }

    FileBrowserViewModel::Dependencies dependencies()
    {
        FileBrowserViewModel::Dependencies result;
        // The pane reports failures only through this callback. An empty printed list therefore
        // means no failure was reported, and tests count the lines exactly.
        result.printLine = [this](const QString& line) { printed.append(line); };
        // The private root is a subfolder that does not exist yet. The view model must create it,
        // so its 0700 mode can be checked, and the symlink test can create it first.
        result.privateRoot = privateRoot.filePath("private");
        return result;
    }

    // The tests expect every iOS preview copy to lie below this folder.
    QString cacheFolder() const { return privateRoot.filePath("private/VelmoraCache"); }

    // Declaration order is also construction order. device and privateRoot must come before
    // viewModel, whose initializer calls dependencies() and reads privateRoot and printed.
    SimulatedAppDevice device;
    QTemporaryDir privateRoot;
    QStringList printed;
    std::unique_ptr<FileBrowserViewModel> viewModel = std::make_unique<FileBrowserViewModel>(dependencies());
    // Started at construction with no device record and no target path, so the pane opens the
    // container's root.
    QFuture<void> connecting = viewModel->connect(
        SimulatedAppDevice::udid, SimulatedAppDevice::bundleId, QStringLiteral("Journal"), std::nullopt, {});
};

TEST_F(FileBrowserViewModelPreviewTest, CopyLivesInThePrivateCacheUnderTheEntrysName)
{
    // Size 10 is the length of "trip notes".
    const std::optional<QString> copy = settled(viewModel->cacheFileForPreview(fileAt("/Trips/a.txt", 10)));

    ASSERT_TRUE(copy);
    EXPECT_EQ(QFileInfo(*copy).fileName(), "a.txt");
    EXPECT_EQ(contentsOf(*copy), "trip notes");
    // The trailing "/" keeps a sibling folder whose name merely begins with the cache folder's
    // name from passing.
    EXPECT_TRUE(copy->startsWith(cacheFolder() + "/"));
    // Nobody but the user may look into any folder on the way.
    EXPECT_EQ(modeOf(privateRoot.filePath("private")), 0700);
    EXPECT_EQ(modeOf(cacheFolder()), 0700);
    // The copy may sit in a subfolder made for the entry, so that folder is checked as well as the
    // cache root.
    EXPECT_EQ(modeOf(QFileInfo(*copy).absolutePath()), 0700);
    // A successful copy prints nothing.
    EXPECT_TRUE(printed.isEmpty());
}

TEST_F(FileBrowserViewModelPreviewTest, TheCopyTellsWhenTheFileWasChangedOnTheDevice)
{
    // The file holds 64 zero bytes, and the test expects the loader to show such a copy as facts
    // rather than as text.
    device.container->writeFile("/Trips/ticket.bin", QByteArray(64, char(0)));
    const QDateTime changed(QDate(2021, 3, 14), QTime(15, 9, 26), Qt::UTC);
    // The time is set on the simulated container's backing file, so the next listing reports it as
    // the entry's modified date.
    ASSERT_TRUE(ModificationTime::set(device.container->localPath("/Trips/ticket.bin"), changed));
    // The future is captured by value into the predicate, so it stays alive while waitUntil polls
    // it.
    ASSERT_TRUE(waitUntil([f = viewModel->navigateTo("/Trips", true)] { return f.isFinished(); }));
    const FileItem ticket = FileBrowserTesting::shownItem(*viewModel, "ticket.bin");
    // This is the precondition: the listed entry must carry the device time before the copy can be
    // checked against it.
    ASSERT_EQ(ticket.modifiedDate, changed);

    const std::optional<QString> copy = settled(viewModel->cacheFileForPreview(ticket));
    ASSERT_TRUE(copy);
    // The loader reads only the local copy, so the device time can only reach it through the
    // copy's own modification time.
    const PreviewDocument shown = PreviewDocumentLoader().load(*copy);
    EXPECT_EQ(shown.kind, PreviewDocument::Kind::facts);
    EXPECT_EQ(shown.modifiedDate, changed);
}

TEST_F(FileBrowserViewModelPreviewTest, EntriesOfTheSameNameInOtherFoldersKeepCopiesOfTheirOwn)
{
    // Both entries share the name a.txt but hold different text. A copy path keyed by name alone
    // would show up as wrong contents here.
    const std::optional<QString> trip = settled(viewModel->cacheFileForPreview(fileAt("/Trips/a.txt", 10)));
    const std::optional<QString> work = settled(viewModel->cacheFileForPreview(fileAt("/Work/a.txt", 10)));

    ASSERT_TRUE(trip && work);
    EXPECT_NE(*trip, *work);
    EXPECT_EQ(contentsOf(*trip), "trip notes");
    EXPECT_EQ(contentsOf(*work), "work notes");
}

TEST_F(FileBrowserViewModelPreviewTest, TheSamePathInAnotherAppsContainerKeepsACopyOfItsOwn)
{
    // This is a second app container holding the same path /Trips/a.txt with different text.
    auto otherContainer = std::make_shared<SimulatedAFCServer>();
    otherContainer->writeFile("/Trips/a.txt", "other app");
    device.houseArrest.addApp("com.example.other", otherContainer);
    // The second view model receives the same dependencies, and so the same private root. The two
    // copies can only differ if the app is part of where they are kept.
    auto other = std::make_unique<FileBrowserViewModel>(dependencies());
    const QFuture<void> connectingOther = other->connect(
        SimulatedAppDevice::udid, "com.example.other", QStringLiteral("Other"), std::nullopt, {});
    ASSERT_TRUE(waitUntil([&] { return connectingOther.isFinished(); }));

    const std::optional<QString> mine = settled(viewModel->cacheFileForPreview(fileAt("/Trips/a.txt", 10)));
    // Size 9 is the length of "other app".
    const std::optional<QString> theirs = settled(other->cacheFileForPreview(fileAt("/Trips/a.txt", 9)));

    ASSERT_TRUE(mine && theirs);
    EXPECT_NE(*mine, *theirs);
    EXPECT_EQ(contentsOf(*mine), "trip notes");
    EXPECT_EQ(contentsOf(*theirs), "other app");
    // The second pane goes before the fixture tears down the device it is connected to.
    other.reset();
}

TEST_F(FileBrowserViewModelPreviewTest, EveryPreviewDownloadsTheFileAgain)
{
    const std::optional<QString> first = settled(viewModel->cacheFileForPreview(fileAt("/Trips/a.txt", 10)));
    // The file changes between the two requests, from 10 bytes to the 13 bytes of "changed since".
    device.container->writeFile("/Trips/a.txt", "changed since");
    const std::optional<QString> second = settled(viewModel->cacheFileForPreview(fileAt("/Trips/a.txt", 13)));

    ASSERT_TRUE(first && second);
    // The path is reused while the contents are replaced. Two FileOpen requests show that the
    // second preview fetched the file again rather than reusing the copy.
    EXPECT_EQ(*first, *second);
    EXPECT_EQ(contentsOf(*second), "changed since");
    EXPECT_EQ(device.container->requests("FileOpen").size(), 2);
}

TEST_F(FileBrowserViewModelPreviewTest, FolderEntryGivesNoCopyAndWritesNothing)
{
    FileItem folder = fileAt("/Photos", 0);
    folder.isDirectory = true;

    // A folder gives nullopt, and the cache folder does not even exist afterwards. The directory
    // check therefore happens before any folder is created.
    EXPECT_EQ(settled(viewModel->cacheFileForPreview(folder)), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(cacheFolder()));
    EXPECT_TRUE(printed.isEmpty());
}

TEST_F(FileBrowserViewModelPreviewTest, PaneWithoutAClientGivesNoCopy)
{
    // This pane never connects, so it has no AFC client. It still shares printed through
    // dependencies().
    FileBrowserViewModel unconnected(dependencies());

    // The missing client gives nullopt without a printed line, unlike a failed download.
    EXPECT_EQ(settled(unconnected.cacheFileForPreview(fileAt("/Trips/a.txt", 10))), std::nullopt);
    EXPECT_TRUE(printed.isEmpty());
}

TEST_F(FileBrowserViewModelPreviewTest, NamesThatWouldLeaveTheCacheAreRefused)
{
    // The names tried are a parent reference, a relative climb out, an absolute path and a name
    // with a separator inside it.
    for (const QString& name : { QStringLiteral(".."), QStringLiteral("../../escaped.txt"),
             QStringLiteral("/etc/passwd"), QStringLiteral("a/b.txt") }) {
        SCOPED_TRACE(name.toStdString());
        // The device path stays valid, so the download itself could succeed. Only the name used
        // for the local copy is hostile.
        FileItem hostile = fileAt("/Trips/a.txt", 10);
        hostile.name = name;
        // Cleared on each round, so that the size check counts only this name's line.
        printed.clear();

        EXPECT_EQ(settled(viewModel->cacheFileForPreview(hostile)), std::nullopt);
        ASSERT_EQ(printed.size(), 1);
        EXPECT_TRUE(printed.first().startsWith("Failed to cache file for preview: "));
    }
    // Only the empty folders made for the entry exist; no file was written anywhere.
    EXPECT_TRUE(filesBelow(privateRoot.path()).isEmpty());
}

TEST_F(FileBrowserViewModelPreviewTest, FailedDownloadPrintsALineAndLeavesTheErrorAlone)
{
    // /Trips/gone.txt does not exist in the container, so the download fails.
    const std::optional<QString> copy = settled(viewModel->cacheFileForPreview(fileAt("/Trips/gone.txt", 3)));

    EXPECT_EQ(copy, std::nullopt);
    ASSERT_EQ(printed.size(), 1);
    EXPECT_TRUE(printed.first().startsWith("Failed to cache file for preview: "));
    // The failure is only printed. errorMessage, which the listing failures in the other test file
    // set, stays empty.
    EXPECT_EQ(viewModel->errorMessage(), std::nullopt);
    // filesBelow counts hidden files too, so a partial or temporary file left in the cache would
    // fail this check.
    EXPECT_TRUE(filesBelow(cacheFolder()).isEmpty());
}

TEST_F(FileBrowserViewModelPreviewTest, PaneThatGoesStopsItsCopyAndWaitsUntilItEnds)
{
    // The file is 8 MiB (8388608 bytes), which makes the copy span more than one read.
    device.container->writeFile("/big.bin", QByteArray(8 * 1024 * 1024, 'b'));
    device.container->holdNextRead();
    const PreviewCopy copy = viewModel->cacheFileForPreview(fileAt("/big.bin", 8 * 1024 * 1024));
    // waitForHeldRead confirms that the copy has reached its first read. Releasing the read right
    // away lets the rest of the transfer race with the pane's destruction.
    ASSERT_TRUE(device.container->waitForHeldRead());
    device.container->releaseRead();

    // After reset returns, the test expects nothing to touch the cache any more, so reset must
    // wait for the copy to stop.
    viewModel.reset();

    // Nothing runs against the device any more: the copy is either whole or not there at all, with no
    // temporary file left behind.
    const QStringList files = filesBelow(cacheFolder());
    // The race allows two outcomes: no file, or exactly one file of the full 8388608 bytes.
    if (!files.isEmpty()) {
        ASSERT_EQ(files.size(), 1);
        EXPECT_EQ(QFileInfo(cacheFolder() + "/" + files.first()).size(), 8 * 1024 * 1024);
    }
    // Its result reaches nobody.
    EXPECT_TRUE(waitUntil([&] { return copy.isFinished(); }));
    // The future is canceled even when the file arrived whole, and cancellation prints no failure
    // line.
    EXPECT_TRUE(copy.isCanceled());
    EXPECT_TRUE(printed.isEmpty());
}

TEST_F(FileBrowserViewModelPreviewTest, PaneThatGoesDropsACopyQueuedBehindAHeldTransferAtOnce)
{
    // The file is 4 MiB, or 4194304 bytes.
    constexpr qint64 size = 4 * 1024 * 1024;
    device.container->writeFile("/big.bin", QByteArray(size, 'b'));
    QTemporaryDir downloads;
    ASSERT_TRUE(downloads.isValid());
    // A transfer of the window's queue on the same client, held by the phone in its first read.
    device.container->holdNextRead();
    // runLongRunning runs the download away from this thread. afcClient() yields a shared pointer,
    // so the captured client outlives the view model that is reset below.
    const QFuture<void> transfer = runLongRunning(
        [client = viewModel->afcClient(), path = downloads.filePath("big.bin")] {
            client->downloadFile("/big.bin", path, size);
        });
    ASSERT_TRUE(device.container->waitForHeldRead());
    // The preview is requested while the transfer on the same client is held in its first read.
    const PreviewCopy copy = viewModel->cacheFileForPreview(fileAt("/Trips/a.txt", 10));

    viewModel.reset();

    // The pane went while the transfer ahead still waited for the phone in its first read, and its
    // copy never started.
    const bool transferStillHeld = !transfer.isFinished();
    const qsizetype transferReads = device.container->requests("FileRead").size();
    // One FileOpen belongs to the held transfer, so any further open would be the preview's.
    const qsizetype previewOpens = device.container->requests("FileOpen").size() - 1;
    device.container->releaseRead();
    ASSERT_TRUE(waitUntil([&] { return transfer.isFinished(); }));
    EXPECT_TRUE(transferStillHeld);
    // The held read may or may not be recorded yet, so at most one read is accepted.
    EXPECT_LE(transferReads, 1);
    EXPECT_EQ(previewOpens, 0);
    // The transfer itself finishes whole after the release, untouched by the pane going away.
    EXPECT_EQ(QFileInfo(downloads.filePath("big.bin")).size(), size);
    EXPECT_TRUE(waitUntil([&] { return copy.isFinished(); }));
    EXPECT_TRUE(copy.isCanceled());
    // The preview that never started leaves nothing in the cache and no printed line.
    EXPECT_TRUE(filesBelow(cacheFolder()).isEmpty());
    EXPECT_TRUE(printed.isEmpty());
}

TEST_F(FileBrowserViewModelPreviewTest, CacheFolderThatCannotBeTrustedGivesNoCopy)
{
    // Someone else's link where the cache should be.
    ASSERT_TRUE(QDir().mkpath(privateRoot.filePath("private")));
    // The private folder gets mode 0700 so that it passes, and only the link below is wrong.
    QFile::setPermissions(
        privateRoot.filePath("private"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // On Unix, QFile::link makes a symbolic link: the cache path becomes a link to the temporary
    // root above it.
    ASSERT_TRUE(QFile::link(privateRoot.path(), cacheFolder()));

    // The copy is refused with one printed line, not written through the link.
    EXPECT_EQ(settled(viewModel->cacheFileForPreview(fileAt("/Trips/a.txt", 10))), std::nullopt);
    ASSERT_EQ(printed.size(), 1);
    EXPECT_TRUE(printed.first().startsWith("Failed to cache file for preview: "));
}

using namespace DeviceFileServiceTesting;

// An Android pane over the simulated MTP phone; the next transport the service makes waits at the gate
// when a test says so, which holds a staging copy in the middle.
class FileBrowserViewModelAndroidPreviewTest : public ServiceFixture {
protected:
    void SetUp() override
    {
        // A single storage is added, and its root holds notes.txt: 300000 bytes of 'n'.
        storage = phone.addStorage("Internal shared storage", 64'000'000'000, 32'000'000'000);
        phone.addFile(storage, root, "notes.txt", bytes(300'000, 'n'));
        DeviceFileService::Dependencies services = dependencies();
        // Copied from the member, which the long-wait subclass's constructor sets before SetUp
        // runs.
        services.stagingWait = stagingWait;
        // Wraps the support's own factory, which is captured by value. exchange(false) clears the
        // flag as it reads it, so only the next transport waits at the gate and later ones pass
        // straight through.
        services.transportFactory = [this, made = services.transportFactory](const DeviceInfo& device) {
            if (holdNextTransport.exchange(false))
                gate.pass();
            return made(device);
        };
        service = std::make_unique<DeviceFileService>(std::move(services));
        FileBrowserViewModel::Dependencies browsing;
        // The view model keeps only a raw pointer to the service, so it has to be destroyed before
        // the service.
        browsing.androidFiles = service.get();
        browsing.printLine = [this](const QString& line) { printed.append(line); };
        viewModel = std::make_unique<FileBrowserViewModel>(browsing);
        // /sdcard is the pane's root. The fixture's phone storage root shows a single entry there.
        const QFuture<void> connecting = viewModel->connectAndroid(device, "/sdcard");
        ASSERT_TRUE(waitUntil([&] { return connecting.isFinished(); }));
        ASSERT_EQ(viewModel->filteredItems().size(), 1);
        // The listed entry is kept and used as the preview target, so it keeps the handle the
        // listing gave it.
        notes = viewModel->filteredItems().first();
    }

    void TearDown() override
    {
        // The gate opens first so a transport still held can finish. No transport then stays held
        // while the pane and the service are destroyed, and allTransportsReleased can pass.
        gate.open();
        viewModel.reset();
        service.reset();
        EXPECT_TRUE(allTransportsReleased());
    }

    // A wait of zero means staging calls stop waiting at once. The long-wait subclass raises it to
    // one hour.
    std::chrono::milliseconds stagingWait { 0 };
    std::uint32_t storage = 0;
    Gate gate;
    // The flag is atomic because the test thread sets it while the service's thread reads and
    // clears it in the factory.
    std::atomic<bool> holdNextTransport = false;
    std::unique_ptr<DeviceFileService> service;
    std::unique_ptr<FileBrowserViewModel> viewModel;
    QStringList printed;
    FileItem notes;
    const DeviceInfo device = androidDevice();
};

TEST_F(FileBrowserViewModelAndroidPreviewTest, SlowCopyIsWaitedForAndNeverStandsInAsAnEmptyFile)
{
    holdNextTransport = true;
    const PreviewCopy copy = viewModel->cacheFileForPreview(notes);
    // Arrival at the gate means the staging copy is held in the middle. With a zero staging wait,
    // that wait is already over.
    ASSERT_TRUE(gate.waitForArrival());
    // The staging wait is over and the copy is still held: no path is handed out yet.
    QCoreApplication::processEvents();
    EXPECT_FALSE(copy.isFinished());

    gate.open();
    const std::optional<QString> path = settled(copy);
    ASSERT_TRUE(path);
    EXPECT_EQ(QFileInfo(*path).fileName(), "notes.txt");
    // The whole 300000 bytes are present once the path is returned, so the path never names a
    // partial or empty file.
    EXPECT_EQ(contentsOf(*path), QByteArray(300'000, 'n'));
    // Android copies live in the service's staging directory, not in the iOS private cache.
    EXPECT_TRUE(path->startsWith(*service->stagingDirectory() + "/"));
    EXPECT_TRUE(printed.isEmpty());
}

TEST_F(FileBrowserViewModelAndroidPreviewTest, TheCopyTellsWhenTheFileWasChangedOnThePhone)
{
    const auto changed = std::chrono::system_clock::time_point(std::chrono::seconds(1'615'734'566));
    ASSERT_TRUE(notes.handle);
    // Only the modification time changes; the contents stay the same bytes.
    phone.changeFile(*notes.handle, bytes(300'000, 'n'), changed);
    // The folder is listed again without a history entry, so the entry picks up the new time.
    ASSERT_TRUE(waitUntil([f = viewModel->navigateTo("/sdcard", false)] { return f.isFinished(); }));
    const FileItem dated = viewModel->filteredItems().first();
    // The seconds count given to the phone comes back as a UTC time with the same value.
    ASSERT_EQ(dated.modifiedDate, QDateTime::fromSecsSinceEpoch(1'615'734'566, Qt::UTC));

    const std::optional<QString> copy = settled(viewModel->cacheFileForPreview(dated));
    ASSERT_TRUE(copy);
    EXPECT_EQ(PreviewDocumentLoader().load(*copy).modifiedDate, dated.modifiedDate);
}

TEST_F(FileBrowserViewModelAndroidPreviewTest, StagedCopyIsHandedOutAgainWithoutADownload)
{
    const std::optional<QString> first = settled(viewModel->cacheFileForPreview(notes));
    // Counts the transports made so far, so the second request can be shown to make none.
    const int transports = transportsMade;
    // The second request reuses the staged copy and makes no new transport.
    const std::optional<QString> second = settled(viewModel->cacheFileForPreview(notes));

    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first, *second);
    EXPECT_EQ(transportsMade, transports);
}

TEST_F(FileBrowserViewModelAndroidPreviewTest, FailedCopyGivesNoPathAndPrintsALine)
{
    FileItem missing = notes;
    missing.path = "/sdcard/missing.txt";
    missing.name = "missing.txt";
    // Without a handle the entry can only be found by its path, which does not exist on the phone.
    missing.handle.reset();

    EXPECT_EQ(settled(viewModel->cacheFileForPreview(missing)), std::nullopt);
    ASSERT_EQ(printed.size(), 1);
    EXPECT_TRUE(printed.first().startsWith("Failed to cache file for preview: "));
}

// The same pane where staging calls wait for their copies longer than any copy takes.
class FileBrowserViewModelAndroidPreviewLongWaitTest : public FileBrowserViewModelAndroidPreviewTest {
protected:
    // The constructor runs before SetUp, so the one-hour wait is in place when SetUp copies it
    // into the service dependencies.
    FileBrowserViewModelAndroidPreviewLongWaitTest() { stagingWait = std::chrono::hours(1); }
};

TEST_F(FileBrowserViewModelAndroidPreviewLongWaitTest, APaneThatGoesDoesNotWaitForItsStagingCopy)
{
    holdNextTransport = true;
    const PreviewCopy copy = viewModel->cacheFileForPreview(notes);
    // The staging copy is now held at the gate, and the staging call would wait up to an hour for
    // it.
    ASSERT_TRUE(gate.waitForArrival());

    // reset returns while the transport is still held.
    viewModel.reset();

    // Back on the GUI thread while the phone still holds the copy.
    EXPECT_EQ(gate.departures(), 0);
    EXPECT_TRUE(waitUntil([&] { return copy.isFinished(); }));
    // The abandoned copy ends canceled and prints nothing.
    EXPECT_TRUE(copy.isCanceled());
    EXPECT_TRUE(printed.isEmpty());
}

} // namespace
