// The browser's view model on Android phones, through the real Android file service: over MTP against
// the simulated phone, and through the fake adb tool in Turbo Mode.

#include "VelmoraTests/Services/Android/DeviceFileServiceTestSupport.h"

#include "Fixtures/EventWait.h"
#include "Fixtures/FakeADB.h"
#include "Fixtures/Gate.h"
#include "ViewModels/Browser/FileBrowserViewModel.h"

#include <QTest>
#include <atomic>

using namespace DeviceFileServiceTesting;

namespace {

// Folders get a trailing slash, so a folder and a file of the same name stay apart in one
// comparison; the order is the list's own, so each expected list also checks the pane's sorting.
QStringList namesOf(const QList<FileItem>& items)
{
    QStringList names;
    for (const FileItem& item : items)
        names.append(item.name + (item.isDirectory ? "/" : ""));
    return names;
}

// Each crumb becomes "name -> path", so one comparison checks both the label shown and the folder
// that crumb opens.
QStringList crumbsOf(const FileBrowserViewModel& viewModel)
{
    QStringList crumbs;
    for (const PathComponent& crumb : viewModel.breadcrumbs())
        crumbs.append(crumb.name + QStringLiteral(" -> ") + crumb.path);
    return crumbs;
}

// A phone unplugged while a folder is read: the session opens, then the request for the folder's
// entries finds the connection gone.
class UnpluggedWhileReadingTransport : public MockMTPTransport {
public:
    // The code is read little-endian, data[6] as the low byte and data[7] as the high one; a
    // container shorter than 8 bytes counts as code 0 and passes through, so opening the session
    // succeeds and only the request for handles fails.
    void send(std::span<const std::uint8_t> data, const MTPProgressHandler& progress) override
    {
        // Bytes 6 and 7 of a container hold its operation code.
        const std::uint16_t code = data.size() >= 8 ? std::uint16_t(data[6] | (data[7] << 8)) : 0;
        // Thrown before the base class forwards anything, so the simulated phone never receives
        // the request.
        if (code == rawValue(MTPOperationCode::getObjectHandles))
            throw MTPTransportError::connectionClosed();
        MockMTPTransport::send(data, progress);
    }
    using MockMTPTransport::send;
};

// The phone's folders and files are added in the constructor, before SetUp builds the service, so
// every transport the tests attach sees the same content: DCIM/Camera with two images, Music with
// one song and notes.txt at the root.
class FileBrowserViewModelAndroidTest : public ServiceFixture {
protected:
    FileBrowserViewModelAndroidTest()
    {
        storage = phone.addStorage("Internal shared storage", 64'000'000'000, 32'000'000'000);
        const std::uint32_t dcim = phone.addFolder(storage, root, "DCIM");
        const std::uint32_t camera = phone.addFolder(storage, dcim, "Camera");
        phone.addFile(storage, camera, "IMG_10.jpg", bytes(10));
        // IMG_2.jpg is added after IMG_10.jpg, yet the test that lists Camera expects IMG_2.jpg
        // first, so that order comes from the pane's own sorting, not from the phone's.
        phone.addFile(storage, camera, "IMG_2.jpg", bytes(2));
        const std::uint32_t music = phone.addFolder(storage, root, "Music");
        phone.addFile(storage, music, "song.mp3", bytes(3));
        phone.addFile(storage, root, "notes.txt", bytes(1));
    }

    void SetUp() override
    {
        ASSERT_TRUE(fake.isValid());
        // The locator is given only the fake tool's path, so every Turbo Mode command reaches
        // FakeADB and is recorded in its invocations.
        DeviceFileService::Dependencies services
            = dependencies(ADBToolLocator(QStringList { fake.adbPath() }));
        // The next transport asked for waits at the gate first, when the test says so; and a phone
        // may be unplugged for the next listing.
        services.transportFactory = [this, made = services.transportFactory](
                                        const DeviceInfo& device) -> std::shared_ptr<MTPTransportProtocol> {
            // exchange(false) reads and clears the flag at once, so only the first transport asked
            // for after the test sets it waits at the gate; the caller blocks there until the test
            // opens the gate, holding back the listing that transport would serve.
            if (holdNextTransport.exchange(false))
                gate.pass();
            if (unplugNextListing.exchange(false)) {
                // Attached to the simulated phone like any other transport, so the session opens
                // normally before the listing fails.
                auto transport = std::make_shared<UnpluggedWhileReadingTransport>();
                phone.attach(transport);
                return transport;
            }
            // made is the factory from dependencies(), copied into the capture before the
            // assignment replaces services.transportFactory; calling services.transportFactory
            // here would call this lambda again.
            return made(device);
        };
        // The view model gets only a raw pointer to the service, so the service is built first,
        // and viewModel, declared after it, is destroyed first.
        service = std::make_unique<DeviceFileService>(std::move(services));

        FileBrowserViewModel::Dependencies browsing;
        browsing.androidFiles = service.get();
        browsing.printLine = [this](const QString& line) { printed.append(line); };
        viewModel = std::make_unique<FileBrowserViewModel>(browsing);
    }

    void TearDown() override
    {
        // Opened first so any listing still held at the gate can finish; otherwise settling the
        // remembered operations below would wait on a future that cannot end.
        gate.open();
        for (const QFuture<void>& operation : operations)
            EXPECT_TRUE(settle(operation));
        // Released before the checks below, so they judge what is left once the pane is gone.
        viewModel.reset();
        EXPECT_TRUE(allTransportsReleased());
        EXPECT_TRUE(phone.violations().empty());
    }

    // True once the future finishes within waitUntil's wait; the tests ASSERT on it so a hung
    // operation stops the test instead of leaving later checks to read an unfinished one.
    static bool settle(const QFuture<void>& operation)
    {
        return waitUntil([&] { return operation.isFinished(); });
    }
    // For goBack and goForward, which return no future: the end of their load is seen only through
    // isLoading.
    bool waitUntilLoaded() const
    {
        return waitUntil([&] { return !viewModel->isLoading(); });
    }
    // Started and remembered, so that none outlives the test.
    QFuture<void> start(QFuture<void> operation)
    {
        // TearDown settles each remembered operation after opening the gate.
        operations.append(operation);
        return operation;
    }

    static DeviceInfo named(DeviceInfo device, const QString& name)
    {
        device.deviceName = name;
        return device;
    }

    std::uint32_t storage = 0;
    FakeADB fake;
    Gate gate;
    // Atomic because the transport factory reads and clears them on the thread that asks for a
    // transport, while the test thread sets them.
    std::atomic<bool> holdNextTransport = false;
    std::atomic<bool> unplugNextListing = false;
    std::unique_ptr<DeviceFileService> service;
    std::unique_ptr<FileBrowserViewModel> viewModel;
    QList<QFuture<void>> operations;
    QStringList printed;
    // The two devices differ only in protocol mode: mtp goes through the simulated phone, turbo
    // through the fake tool; neither has a name.
    const DeviceInfo mtp = androidDevice(ProtocolMode::mtp);
    const DeviceInfo turbo = androidDevice(ProtocolMode::adbTurbo);
};

// Path and history are set as soon as connectAndroid returns, before its listing ends; once
// settled, folders come before files, no AFC client is used and a successful connect prints
// nothing.
TEST_F(FileBrowserViewModelAndroidTest, ConnectOpensTheStartFolderOverMTP)
{
    const DeviceInfo pixel = named(mtp, "Pixel 8");
    const QFuture<void> connecting = viewModel->connectAndroid(pixel, "/sdcard");
    // Entered and recorded before the listing returns.
    EXPECT_TRUE(viewModel->isLoading());
    EXPECT_EQ(viewModel->currentPath(), "/sdcard");
    EXPECT_EQ(viewModel->history(), QStringList({ "/sdcard" }));
    ASSERT_TRUE(settle(connecting));

    EXPECT_FALSE(viewModel->isLoading());
    EXPECT_EQ(viewModel->errorMessage(), std::nullopt);
    EXPECT_TRUE(viewModel->isAndroidPane());
    EXPECT_EQ(viewModel->activeDevice(), pixel);
    EXPECT_EQ(viewModel->appName(), "Pixel 8");
    EXPECT_EQ(viewModel->rootPath(), "/sdcard");
    EXPECT_EQ(viewModel->historyIndex(), 0);
    EXPECT_EQ(namesOf(viewModel->filteredItems()), QStringList({ "DCIM/", "Music/", "notes.txt" }));
    // The first crumb is the storage, whatever the phone is called.
    EXPECT_EQ(crumbsOf(*viewModel), QStringList({ "Internal Storage -> /sdcard" }));
    EXPECT_EQ(viewModel->afcClient(), nullptr);
    EXPECT_TRUE(printed.isEmpty());
}

// The fixture's mtp device has no name, so appName falls back to the storage's label.
TEST_F(FileBrowserViewModelAndroidTest, APhoneWithoutANameIsTheInternalStorage)
{
    ASSERT_TRUE(settle(viewModel->connectAndroid(mtp, "/sdcard")));
    EXPECT_EQ(viewModel->appName(), "Internal Storage");
}

// navigateUp records history like navigateTo, but at the root it adds nothing, so five entries
// remain and historyIndex ends at 4; goBack then steps to index 3, /sdcard/DCIM, and goForward
// back to 4.
TEST_F(FileBrowserViewModelAndroidTest, OpensFoldersGoesUpBackAndForward)
{
    ASSERT_TRUE(settle(viewModel->connectAndroid(mtp, "/sdcard")));
    ASSERT_TRUE(settle(viewModel->navigateTo("/sdcard/DCIM", true)));
    EXPECT_EQ(namesOf(viewModel->items()), QStringList({ "Camera/" }));
    ASSERT_TRUE(settle(viewModel->navigateTo("/sdcard/DCIM/Camera", true)));
    EXPECT_EQ(namesOf(viewModel->filteredItems()), QStringList({ "IMG_2.jpg", "IMG_10.jpg" }));
    EXPECT_EQ(crumbsOf(*viewModel),
        QStringList(
            { "Internal Storage -> /sdcard", "DCIM -> /sdcard/DCIM", "Camera -> /sdcard/DCIM/Camera" }));

    ASSERT_TRUE(settle(viewModel->navigateUp()));
    EXPECT_EQ(viewModel->currentPath(), "/sdcard/DCIM");
    ASSERT_TRUE(settle(viewModel->navigateUp()));
    EXPECT_EQ(viewModel->currentPath(), "/sdcard");
    ASSERT_TRUE(settle(viewModel->navigateUp())); // at the root: nothing
    EXPECT_EQ(viewModel->history(),
        QStringList({ "/sdcard", "/sdcard/DCIM", "/sdcard/DCIM/Camera", "/sdcard/DCIM", "/sdcard" }));

    viewModel->goBack();
    ASSERT_TRUE(waitUntilLoaded());
    EXPECT_EQ(viewModel->currentPath(), "/sdcard/DCIM");
    EXPECT_EQ(namesOf(viewModel->items()), QStringList({ "Camera/" }));
    viewModel->goForward();
    ASSERT_TRUE(waitUntilLoaded());
    EXPECT_EQ(viewModel->currentPath(), "/sdcard");
    EXPECT_EQ(viewModel->historyIndex(), 4);
    EXPECT_EQ(viewModel->errorMessage(), std::nullopt);
}

// The folder does not exist on the simulated phone: path, history and crumbs still follow the
// requested folder, the entries stay empty, and the failure appears both as errorMessage and as
// one printed line.
TEST_F(FileBrowserViewModelAndroidTest, AFailedFirstListingLeavesThePaneAtItsFolder)
{
    ASSERT_TRUE(settle(viewModel->connectAndroid(mtp, "/sdcard/Nope")));
    EXPECT_FALSE(viewModel->isLoading());
    EXPECT_EQ(viewModel->currentPath(), "/sdcard/Nope");
    EXPECT_EQ(viewModel->history(), QStringList({ "/sdcard/Nope" }));
    EXPECT_TRUE(viewModel->items().isEmpty());
    EXPECT_EQ(viewModel->errorMessage(), "File I/O error: Folder not found: /sdcard/Nope");
    EXPECT_EQ(printed,
        QStringList({ "FileBrowserViewModel Android listDirectory error: File I/O error: Folder not found: "
                      "/sdcard/Nope" }));
    EXPECT_EQ(crumbsOf(*viewModel), QStringList({ "Internal Storage -> /sdcard", "Nope -> /sdcard/Nope" }));
}

// Unlike loadAndroidDirectory, a failed navigateTo still moves the pane and records the folder in
// history.
TEST_F(FileBrowserViewModelAndroidTest, AFailedListingEmptiesTheEntriesAndEntersTheFolder)
{
    ASSERT_TRUE(settle(viewModel->connectAndroid(mtp, "/sdcard")));
    ASSERT_TRUE(settle(viewModel->navigateTo("/sdcard/Nope", true)));
    EXPECT_TRUE(viewModel->items().isEmpty());
    EXPECT_TRUE(viewModel->errorMessage());
    EXPECT_EQ(viewModel->currentPath(), "/sdcard/Nope");
    EXPECT_EQ(viewModel->history(), QStringList({ "/sdcard", "/sdcard/Nope" }));
}

// The next transport made fails at its request for handles, so the listing of Music fails after
// the pane has entered it.
TEST_F(FileBrowserViewModelAndroidTest, APhoneUnpluggedWhileAFolderIsReadShowsTheFailure)
{
    ASSERT_TRUE(settle(viewModel->connectAndroid(mtp, "/sdcard")));
    unplugNextListing = true;
    ASSERT_TRUE(settle(viewModel->navigateTo("/sdcard/Music", true)));

    EXPECT_FALSE(viewModel->isLoading());
    EXPECT_TRUE(viewModel->items().isEmpty());
    ASSERT_TRUE(viewModel->errorMessage());
    // The text after the prefix comes from the transport's error, so only the prefix is compared.
    EXPECT_TRUE(
        viewModel->errorMessage()->startsWith("File I/O error: Could not read the folder /sdcard/Music: "))
        << viewModel->errorMessage()->toStdString();
    EXPECT_EQ(viewModel->currentPath(), "/sdcard/Music");
    EXPECT_EQ(printed.size(), 1);
}

TEST_F(FileBrowserViewModelAndroidTest, TurboModeBrowsesThroughTheTool)
{
    // Folders on the fake exist only through the files written into them, so Download and
    // Download/Old come from these paths.
    ASSERT_TRUE(fake.writeFile("Download/report.pdf", "pdf"));
    ASSERT_TRUE(fake.writeFile("Download/Old/a.txt", "a"));
    ASSERT_TRUE(fake.writeFile("todo.txt", "t"));

    ASSERT_TRUE(settle(viewModel->connectAndroid(turbo, "/sdcard")));
    EXPECT_EQ(namesOf(viewModel->filteredItems()), QStringList({ "Download/", "todo.txt" }));
    ASSERT_TRUE(settle(viewModel->navigateTo("/sdcard/Download", true)));
    EXPECT_EQ(namesOf(viewModel->filteredItems()), QStringList({ "Old/", "report.pdf" }));
    EXPECT_EQ(
        crumbsOf(*viewModel), QStringList({ "Internal Storage -> /sdcard", "Download -> /sdcard/Download" }));
    ASSERT_TRUE(settle(viewModel->navigateUp()));
    EXPECT_EQ(viewModel->currentPath(), "/sdcard");
    EXPECT_EQ(viewModel->errorMessage(), std::nullopt);

    QStringList listings;
    // value(0) gives an empty string for an empty invocation, so no index goes out of range; only
    // shell invocations are listings.
    for (const QStringList& invocation : fake.invocations()) {
        if (invocation.value(0) == "shell")
            listings.append(invocation.mid(1).join(' '));
    }
    // Three listings: the connect, Download and the way back up; transportsMade then shows that
    // Turbo Mode made no MTP transport.
    EXPECT_EQ(listings.size(), 3) << listings.join(" | ").toStdString();
    EXPECT_EQ(transportsMade, 0);
}

// The DCIM listing is held at the gate while the Music one finishes; when DCIM's returns last, the
// pane keeps Music's path, entries, crumbs and history, and DCIM never enters the history.
TEST_F(FileBrowserViewModelAndroidTest, AnOlderListingThatReturnsLastIsDropped)
{
    ASSERT_TRUE(settle(viewModel->connectAndroid(mtp, "/sdcard")));
    holdNextTransport = true;
    const QFuture<void> older = start(viewModel->navigateTo("/sdcard/DCIM", true));
    ASSERT_TRUE(gate.waitForArrival());
    const QFuture<void> newer = start(viewModel->navigateTo("/sdcard/Music", true));
    ASSERT_TRUE(settle(newer));
    EXPECT_FALSE(viewModel->isLoading());
    EXPECT_EQ(namesOf(viewModel->items()), QStringList({ "song.mp3" }));

    gate.open();
    ASSERT_TRUE(settle(older));
    EXPECT_EQ(viewModel->currentPath(), "/sdcard/Music");
    EXPECT_EQ(namesOf(viewModel->items()), QStringList({ "song.mp3" }));
    EXPECT_EQ(crumbsOf(*viewModel), QStringList({ "Internal Storage -> /sdcard", "Music -> /sdcard/Music" }));
    EXPECT_EQ(viewModel->history(), QStringList({ "/sdcard", "/sdcard/Music" }));
    EXPECT_FALSE(viewModel->isLoading());
}

// As above, but the held listing fails once released because the phone list is cleared: the
// failure is neither shown nor printed.
TEST_F(FileBrowserViewModelAndroidTest, ALateFailureOfAnAbandonedListingIsNotShown)
{
    ASSERT_TRUE(settle(viewModel->connectAndroid(mtp, "/sdcard")));
    holdNextTransport = true;
    const QFuture<void> older = start(viewModel->navigateTo("/sdcard/DCIM", true));
    ASSERT_TRUE(gate.waitForArrival());
    const QFuture<void> newer = start(viewModel->navigateTo("/sdcard/Music", true));
    ASSERT_TRUE(settle(newer));

    // The phone is gone by the time the older listing goes on.
    phones.clear();
    gate.open();
    ASSERT_TRUE(settle(older));
    EXPECT_EQ(viewModel->errorMessage(), std::nullopt);
    EXPECT_EQ(namesOf(viewModel->items()), QStringList({ "song.mp3" }));
    EXPECT_EQ(viewModel->currentPath(), "/sdcard/Music");
    EXPECT_TRUE(printed.isEmpty());
}

// The connect's own listing is held; a navigation started meanwhile finishes first and the pane
// stops loading, and when the connect ends it changes neither path, entries nor history.
TEST_F(FileBrowserViewModelAndroidTest, ANavigationOvertakesASlowConnect)
{
    holdNextTransport = true;
    const QFuture<void> connecting = start(viewModel->connectAndroid(mtp, "/sdcard"));
    ASSERT_TRUE(gate.waitForArrival());
    const QFuture<void> opening = start(viewModel->navigateTo("/sdcard/Music", true));
    ASSERT_TRUE(settle(opening));
    // The connect's listing has not returned, but it no longer counts.
    EXPECT_FALSE(viewModel->isLoading());

    gate.open();
    ASSERT_TRUE(settle(connecting));
    EXPECT_EQ(viewModel->currentPath(), "/sdcard/Music");
    EXPECT_EQ(namesOf(viewModel->items()), QStringList({ "song.mp3" }));
    EXPECT_EQ(crumbsOf(*viewModel), QStringList({ "Internal Storage -> /sdcard", "Music -> /sdcard/Music" }));
    EXPECT_EQ(viewModel->history(), QStringList({ "/sdcard", "/sdcard/Music" }));
}

// loadAndroidDirectory replaces only the entries: path and history keep /sdcard; a failed load
// empties the entries and sets errorMessage but still leaves the path.
TEST_F(FileBrowserViewModelAndroidTest, LoadingAFolderReplacesOnlyTheEntries)
{
    ASSERT_TRUE(settle(viewModel->connectAndroid(mtp, "/sdcard")));
    ASSERT_TRUE(settle(viewModel->loadAndroidDirectory("/sdcard/Music")));
    EXPECT_EQ(namesOf(viewModel->items()), QStringList({ "song.mp3" }));
    EXPECT_EQ(viewModel->currentPath(), "/sdcard");
    EXPECT_EQ(viewModel->history(), QStringList({ "/sdcard" }));
    EXPECT_FALSE(viewModel->isLoading());

    ASSERT_TRUE(settle(viewModel->loadAndroidDirectory("/sdcard/Nope")));
    EXPECT_TRUE(viewModel->items().isEmpty());
    EXPECT_TRUE(viewModel->errorMessage());
    EXPECT_EQ(viewModel->currentPath(), "/sdcard");
}

} // namespace
