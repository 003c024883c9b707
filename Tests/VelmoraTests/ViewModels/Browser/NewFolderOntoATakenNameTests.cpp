// A new folder whose name the phone took after the folder was listed: made over AFC or with "mkdir -p",
// the phone's item would pass for the new folder, with whatever it holds. It is refused as a name the
// listing shows is, over the folder listed again, on the simulated iPhone, over MTP against the simulated
// phone and through the fake adb tool in Turbo Mode.

#include "VelmoraTests/Services/Android/DeviceFileServiceTestSupport.h"
#include "FileBrowserTestSupport.h"

#include "Fixtures/EventWait.h"
#include "Fixtures/FakeADB.h"
#include "Fixtures/SimulatedAppDevice.h"
#include "ViewModels/Browser/FileBrowserViewModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using FileBrowserTesting::namesOf;

namespace {

const QString taken = QStringLiteral("Photos 2025");
const QString refusal = QStringLiteral("An item named \"Photos 2025\" already exists");

bool settle(const QFuture<void>& operation)
{
    return waitUntil([&] { return operation.isFinished(); });
}

class NewFolderOntoATakenNameTest : public ::testing::Test {
protected:
    NewFolderOntoATakenNameTest() { device.container->writeFile("/readme.txt", "hello"); }

    void SetUp() override { viewModel = FileBrowserTesting::connectedToSimulatedApp(); }

    void TearDown() override
    {
        viewModel.reset();
        QCoreApplication::processEvents();
    }

    QStringList madeFolders() const
    {
        QStringList paths;
        for (const SimulatedAFCServer::Request& request : device.container->requests("MakeDirectory"))
            paths.append(request.path);
        return paths;
    }

    SimulatedAppDevice device;
    std::unique_ptr<FileBrowserViewModel> viewModel;
};

TEST_F(NewFolderOntoATakenNameTest, ANameTheIPhoneTookAfterTheListingIsRefusedOverTheFolderListedAgain)
{
    struct Row {
        const char* what;
        QString madeOnThePhone; // a file, with the folders on its way
        QString listedAs;
    };
    const Row rows[] = {
        { "a folder holding a file", "/Photos 2025/beach.jpg", "Photos 2025/" },
        { "a file", "/Photos 2025", "Photos 2025" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(settle(viewModel->navigateTo("/", false)));
        ASSERT_EQ(namesOf(viewModel->items()), QStringList({ "readme.txt" }));
        device.container->writeFile(row.madeOnThePhone, "sand");
        device.container->clearRequests();

        ASSERT_TRUE(settle(viewModel->createFolder(taken)));
        EXPECT_EQ(viewModel->operationFailures(), QStringList({ refusal }));
        EXPECT_TRUE(madeFolders().isEmpty());
        // Listed again, the folder shows the phone's item, whose name the listing now refuses alike.
        EXPECT_EQ(namesOf(viewModel->items()), QStringList({ row.listedAs, "readme.txt" }));
        EXPECT_EQ(viewModel->newNameProblem(taken), refusal);
        EXPECT_EQ(viewModel->errorMessage(), std::nullopt);
        EXPECT_EQ(device.container->readFile(row.madeOnThePhone), std::optional<QByteArray>("sand"));

        const QString local = device.container->localPath("/Photos 2025");
        ASSERT_TRUE(QFileInfo(local).isDir() ? QDir(local).removeRecursively() : QFile::remove(local));
    }
}

// A look that fails tells nothing of the name: no folder is made on the strength of it.
TEST_F(NewFolderOntoATakenNameTest, ALookThatFailsMakesNothing)
{
    device.container->changeFaults(
        [](SimulatedAFCFaults& faults) { faults.pathStatuses["/Fresh"] = SimulatedAFCFaults::ioError; });
    ASSERT_TRUE(settle(viewModel->createFolder("Fresh")));
    ASSERT_EQ(viewModel->operationFailures().size(), 1);
    EXPECT_TRUE(viewModel->operationFailures().first().startsWith("AFC Error: "))
        << viewModel->operationFailures().first().toStdString();
    EXPECT_TRUE(madeFolders().isEmpty());
    EXPECT_FALSE(device.container->exists("/Fresh"));

    // Once the phone answers, the folder is made.
    device.container->setFaults({});
    ASSERT_TRUE(settle(viewModel->createFolder("Fresh")));
    EXPECT_TRUE(viewModel->operationFailures().isEmpty());
    EXPECT_EQ(madeFolders(), QStringList({ "/Fresh" }));
    EXPECT_EQ(namesOf(viewModel->items()), QStringList({ "Fresh/", "readme.txt" }));
}

class NewFolderOntoATakenNameAndroidTest : public DeviceFileServiceTesting::ServiceFixture {
protected:
    NewFolderOntoATakenNameAndroidTest()
    {
        storage = phone.addStorage("Internal shared storage", 64'000'000'000, 32'000'000'000);
        phone.addFile(storage, DeviceFileServiceTesting::root, "readme.txt", { 'r' });
    }

    void SetUp() override
    {
        ASSERT_TRUE(fake.isValid());
        ASSERT_TRUE(fake.writeFile("readme.txt", "r"));
        service = std::make_unique<DeviceFileService>(
            dependencies(ADBToolLocator(QStringList { fake.adbPath() })));
        FileBrowserViewModel::Dependencies browsing;
        browsing.androidFiles = service.get();
        browsing.printLine = [](const QString&) {};
        viewModel = std::make_unique<FileBrowserViewModel>(browsing);
    }

    void TearDown() override
    {
        viewModel.reset();
        EXPECT_TRUE(allTransportsReleased());
        EXPECT_TRUE(phone.violations().empty());
    }

    // The names at the top of the simulated phone's storage, as often as they are there.
    QStringList namesOnThePhone() const
    {
        QStringList names;
        for (const std::uint32_t handle : phone.children(storage, DeviceFileServiceTesting::root))
            names.append(QString::fromStdString(phone.object(handle)->name));
        names.sort();
        return names;
    }

    FakeADB fake;
    std::uint32_t storage = 0;
    std::unique_ptr<DeviceFileService> service;
    std::unique_ptr<FileBrowserViewModel> viewModel;
};

TEST_F(NewFolderOntoATakenNameAndroidTest, ANameThePhoneTookAfterTheListingIsRefusedOverMTP)
{
    ASSERT_TRUE(settle(
        viewModel->connectAndroid(DeviceFileServiceTesting::androidDevice(ProtocolMode::mtp), "/sdcard")));
    ASSERT_EQ(namesOf(viewModel->filteredItems()), QStringList({ "readme.txt" }));
    const std::uint32_t photos
        = phone.addFolder(storage, DeviceFileServiceTesting::root, taken.toStdString());
    phone.addFile(storage, photos, "beach.jpg", { 's' });

    ASSERT_TRUE(settle(viewModel->createFolder(taken)));
    EXPECT_EQ(viewModel->operationFailures(), QStringList({ refusal }));
    EXPECT_EQ(namesOnThePhone(), QStringList({ taken, "readme.txt" }));
    EXPECT_EQ(phone.children(storage, photos).size(), 1u);
    EXPECT_EQ(namesOf(viewModel->filteredItems()), QStringList({ taken + "/", "readme.txt" }));
    EXPECT_EQ(viewModel->errorMessage(), std::nullopt);
}

TEST_F(NewFolderOntoATakenNameAndroidTest, ANameThePhoneTookAfterTheListingIsRefusedByTheToolInTurboMode)
{
    ASSERT_TRUE(settle(viewModel->connectAndroid(
        DeviceFileServiceTesting::androidDevice(ProtocolMode::adbTurbo), "/sdcard")));
    ASSERT_EQ(namesOf(viewModel->items()), QStringList({ "readme.txt" }));
    ASSERT_TRUE(fake.writeFile("Photos 2025/beach.jpg", "sand"));

    ASSERT_TRUE(settle(viewModel->createFolder(taken)));
    EXPECT_EQ(viewModel->operationFailures(), QStringList({ refusal }));
    EXPECT_EQ(namesOf(viewModel->filteredItems()), QStringList({ taken + "/", "readme.txt" }));
    QFile beach(fake.storageFilePath("Photos 2025/beach.jpg"));
    ASSERT_TRUE(beach.open(QIODevice::ReadOnly));
    EXPECT_EQ(beach.readAll(), "sand");
    // The tool's own refusal: the phone was never asked over MTP.
    EXPECT_EQ(transportsMade, 0);
}

} // namespace
