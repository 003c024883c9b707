/*
 * Exercises AFCClient against SimulatedAppDevice, a simulated device with a house arrest service
 * and an app container. The tests cover connecting, listing, folder creation, removal, renaming
 * and the per-client serial queue. Client calls run on a worker thread through offMainThread, and
 * errorOf reads any failure back as the VelmoraError description. Files and faults go into the
 * container before the client first acts. The container's request log then shows which device
 * requests were sent and in what order.
 */
#include "Bridge/VelmoraError.h"
#include "Fixtures/EventWait.h"
#include "Fixtures/LogCapture.h"
#include "Fixtures/OffMainThread.h"
#include "Fixtures/QtPrinters.h"
#include "Fixtures/SimulatedAppDevice.h"
#include "Services/iOS/AFCClient.h"
#include "Services/iOS/LockdownSession.h"

#include <QFile>
#include <QStringList>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <sys/stat.h>

using namespace std::chrono_literals;
using Faults = SimulatedAFCFaults;

namespace {

// Names in listing order, so that a whole listing can be compared at once.
QStringList namesOf(const QList<FileItem>& items)
{
    QStringList names;
    for (const FileItem& item : items)
        names.append(item.name);
    return names;
}

QStringList pathsOf(const QList<FileItem>& items)
{
    QStringList paths;
    for (const FileItem& item : items)
        paths.append(item.path);
    return paths;
}

// Paths of logged device requests, used to check which paths were tried and in what order.
QStringList pathsOf(const QList<SimulatedAFCServer::Request>& requests)
{
    QStringList paths;
    for (const SimulatedAFCServer::Request& request : requests)
        paths.append(request.path);
    return paths;
}

// The description of the VelmoraError that work throws; fails the test when it throws nothing.
QString errorOf(const std::function<void()>& work)
{
    // The work runs on a worker thread, and a VelmoraError thrown there is caught here.
    try {
        offMainThread(work);
    } catch (const VelmoraError& error) {
        return error.description();
    }
    // Returns an empty text after recording the failure, so the caller's comparison fails as well.
    ADD_FAILURE() << "no error was thrown";
    return QString();
}

class AFCClientTest : public ::testing::Test {
protected:
    QList<FileItem> list(const QString& path)
    {
        // Lists on a worker thread, connecting first if the fixture has no client yet.
        return offMainThread([&] { return client()->listContents(path); });
    }

    // Connected on first use, so that a test can set faults first.
    std::shared_ptr<AFCClient>& client()
    {
        // With no argument, connect opens the app whose bundle identifier is
        // SimulatedAppDevice::bundleId, as the first test confirms.
        if (!m_client)
            m_client = m_device.connect();
        return m_client;
    }

    SimulatedAppDevice m_device;
    // Held as a shared pointer so the serial-queue tests can use one client from several threads.
    std::shared_ptr<AFCClient> m_client;
};

// Connecting

TEST_F(AFCClientTest, VendsTheDocumentsOfTheAppAndStartsAtTheRoot)
{
    // Connecting sends one VendDocuments for the app and starts only the house arrest service, and
    // the working root starts at /.
    EXPECT_EQ(client()->bundleId(), SimulatedAppDevice::bundleId);
    EXPECT_EQ(client()->workingRootPath(), QStringLiteral("/"));
    EXPECT_EQ(
        m_device.houseArrest.commands(), QStringList { QStringLiteral("VendDocuments com.example.notes") });
    EXPECT_EQ(m_device.simulator.startedServices(SimulatedAppDevice::udid),
        QStringList { QString::fromLatin1(AFCClient::houseArrestService) });
}

// One connection failure: how to set up the device, which app to ask for, the expected error text,
// and the house arrest commands the device should log.
struct ConnectionFailureCase {
    const char* name;
    std::function<void(SimulatedAppDevice&)> arrange;
    QString bundleId;
    QString expected;
    QStringList expectedCommands;

    // Lets gtest print the case name when a parameter fails.
    friend void PrintTo(const ConnectionFailureCase& testCase, std::ostream* out) { *out << testCase.name; }
};

class AFCClientConnectionFailureTest : public ::testing::TestWithParam<ConnectionFailureCase> { };

TEST_P(AFCClientConnectionFailureTest, ReportsTheHouseArrestError)
{
    SimulatedAppDevice device;
    // A case without arrange uses the untouched device.
    if (GetParam().arrange)
        GetParam().arrange(device);
    EXPECT_EQ(errorOf([&] { device.connect(GetParam().bundleId); }), GetParam().expected);
    EXPECT_EQ(device.houseArrest.commands(), GetParam().expectedCommands);
}

// Makes the simulator fail the house arrest service in the given way for the app device's UDID.
void failHouseArrest(SimulatedAppDevice& device, SimulatedDeviceFaults::ServiceFailure failure)
{
    SimulatedDeviceFaults faults;
    faults.serviceFailures[QString::fromLatin1(AFCClient::houseArrestService)] = failure;
    device.simulator.setFaults(SimulatedAppDevice::udid, faults);
}

// The table is built before any other file's constants, so it spells the bundle identifier out.
const ConnectionFailureCase connectionFailureCases[] = {
    // A refusal that the device answers is final: VendContainer is not tried.
    { "UnknownAppIsRefusedByTheDevice", {}, QStringLiteral("com.example.absent"),
        QStringLiteral("House Arrest error: Device error: InstallationLookupFailed"),
        { QStringLiteral("VendDocuments com.example.absent") } },
    { "DeviceErrorTextIsPassedOn",
        [](SimulatedAppDevice& device) {
            // The device refuses the vend with this error text, and the message passes it on.
            device.houseArrest.setVendError(SimulatedAppDevice::bundleId, QStringLiteral("SandboxViolation"));
        },
        QStringLiteral("com.example.notes"),
        QStringLiteral("House Arrest error: Device error: SandboxViolation"),
        { QStringLiteral("VendDocuments com.example.notes") } },
    { "UnreadableDeviceErrorIsUnknown",
        [](SimulatedAppDevice& device) { device.houseArrest.setVendError(SimulatedAppDevice::bundleId, 42); },
        QStringLiteral("com.example.notes"), QStringLiteral("House Arrest error: Device error: Unknown"),
        { QStringLiteral("VendDocuments com.example.notes") } },
    // Neither VendDocuments nor the VendContainer fallback can be sent; the code is the second one's.
    { "NeitherVendCommandCanBeSent",
        [](SimulatedAppDevice& device) {
            // With requests refused, no command gets through, so the device logs none.
            failHouseArrest(device, SimulatedDeviceFaults::ServiceFailure::requestsRefused);
        },
        QStringLiteral("com.example.notes"),
        QStringLiteral("House Arrest error: VendDocuments/VendContainer failed: -3"), {} },
    { "ServiceConnectionRefused",
        [](SimulatedAppDevice& device) {
            // A refused connection fails client creation before any command is sent.
            failHouseArrest(device, SimulatedDeviceFaults::ServiceFailure::connectionRefused);
        },
        QStringLiteral("com.example.notes"), QStringLiteral("House Arrest error: Client creation failed: -3"),
        {} },
};

// Names each instance after its case so that failures read by name.
INSTANTIATE_TEST_SUITE_P(Failures, AFCClientConnectionFailureTest,
    ::testing::ValuesIn(connectionFailureCases),
    [](const ::testing::TestParamInfo<ConnectionFailureCase>& info) { return std::string(info.param.name); });

TEST(AFCClientServiceTest, ADeviceWithoutHouseArrestFailsToStartTheService)
{
    // A simulator attached with only a UDID profile offers no house arrest service, so the
    // client's constructor cannot start it.
    SimulatedIOSDevice simulator;
    simulator.attach(SimulatedDeviceProfile::withUdid(SimulatedAppDevice::udid));
    EXPECT_EQ(errorOf([] {
        LockdownSession session(SimulatedAppDevice::udid);
        AFCClient client(session, SimulatedAppDevice::bundleId);
    }),
        QStringLiteral("Failed to start service: com.apple.mobile.house_arrest failed: -27"));
}

TEST_F(AFCClientTest, TheSessionStaysUsableAfterAFailedConnectionAndIsNotNeededAfterwards)
{
    // The lockdown session goes out of scope before the listing. The client must therefore keep
    // what it needs from the session, and the failed construction must leave the session usable
    // for the second.
    m_device.container->writeFile(QStringLiteral("/Documents/a.txt"), "a");
    const QList<FileItem> items = offMainThread([] {
        std::optional<AFCClient> client;
        {
            LockdownSession session(SimulatedAppDevice::udid);
            EXPECT_THROW(AFCClient(session, QStringLiteral("com.example.absent")), VelmoraError);
            client.emplace(session, SimulatedAppDevice::bundleId);
        }
        return client->listContents(QStringLiteral("/Documents"));
    });
    EXPECT_EQ(namesOf(items), QStringList { QStringLiteral("a.txt") });
}

// Listing

TEST_F(AFCClientTest, ListsFoldersFirstThenFilesByNameIgnoringCase)
{
    // Folders come first, then files, each sorted by name without regard to case: Y before z, and
    // a before B.
    for (const char* file : { "/Documents/a", "/Documents/B" })
        m_device.container->writeFile(QString::fromLatin1(file), "x");
    for (const char* folder : { "/Documents/z", "/Documents/Y" })
        m_device.container->makeFolder(QString::fromLatin1(folder));
    EXPECT_EQ(namesOf(list(QStringLiteral("/Documents"))),
        (QStringList { QStringLiteral("Y"), QStringLiteral("z"), QStringLiteral("a"), QStringLiteral("B") }));
}

TEST_F(AFCClientTest, ComparesNumbersInNamesByValue)
{
    // Numbers compare by value and case is ignored, which gives File2, file9, file10.
    for (const char* file : { "/file10.txt", "/file9.txt", "/File2.txt" })
        m_device.container->writeFile(QString::fromLatin1(file), "x");
    EXPECT_EQ(namesOf(list(QStringLiteral("/"))),
        (QStringList {
            QStringLiteral("File2.txt"), QStringLiteral("file9.txt"), QStringLiteral("file10.txt") }));
}

class AFCClientDeviceOrderTest : public AFCClientTest, public ::testing::WithParamInterface<bool> { };

TEST_P(AFCClientDeviceOrderTest, NamesThatDifferOnlyInCaseKeepTheDevicesOrder)
{
    for (const char* file : { "/alpha", "/Alpha", "/beta" })
        m_device.container->writeFile(QString::fromLatin1(file), "x");
    // Names that tie without case keep the device's order, so reversing the device listing swaps
    // alpha and Alpha while beta stays last.
    Faults faults;
    faults.reverseListingOrder = GetParam();
    m_device.container->setFaults(faults);
    const QStringList expected = GetParam()
        ? QStringList { QStringLiteral("alpha"), QStringLiteral("Alpha"), QStringLiteral("beta") }
        : QStringList { QStringLiteral("Alpha"), QStringLiteral("alpha"), QStringLiteral("beta") };
    EXPECT_EQ(namesOf(list(QStringLiteral("/"))), expected);
}

// Runs the test once with the device's order as it is and once reversed.
INSTANTIATE_TEST_SUITE_P(DeviceOrders, AFCClientDeviceOrderTest, ::testing::Bool(),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Descending" : "Ascending"; });

TEST_F(AFCClientTest, ItemsCarryTheirAttributesAndCategories)
{
    // A 1500-byte file with an uppercase extension, which still counts as an image.
    m_device.container->writeFile(QStringLiteral("/Documents/Photo.JPG"), QByteArray(1500, 'p'));
    m_device.container->makeFolder(QStringLiteral("/Documents/Albums"));
    const QByteArray photo
        = QFile::encodeName(m_device.container->localPath(QStringLiteral("/Documents/Photo.JPG")));
    // Sets both access and modification times to 1,700,000,000 s plus 123,456,789 ns. The client
    // reports this to the millisecond, as 1,700,000,000,123 ms.
    const timespec times[2] = { { 1'700'000'000, 123'456'789 }, { 1'700'000'000, 123'456'789 } };
    ASSERT_EQ(::utimensat(AT_FDCWD, photo.constData(), times, 0), 0);

    const QList<FileItem> items = list(QStringLiteral("/Documents"));
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].name, QStringLiteral("Albums"));
    EXPECT_EQ(items[0].path, QStringLiteral("/Documents/Albums"));
    EXPECT_TRUE(items[0].isDirectory);
    EXPECT_EQ(items[0].category(), FileCategory::folder);

    EXPECT_EQ(items[1].name, QStringLiteral("Photo.JPG"));
    EXPECT_EQ(items[1].path, QStringLiteral("/Documents/Photo.JPG"));
    EXPECT_FALSE(items[1].isDirectory);
    EXPECT_EQ(items[1].size, 1500);
    EXPECT_EQ(items[1].modifiedDate, QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, Qt::UTC));
    EXPECT_EQ(items[1].category(), FileCategory::image);
    // Device items carry no handle or custom id.
    EXPECT_EQ(items[1].handle, std::nullopt);
    EXPECT_EQ(items[1].customId, std::nullopt);
}

TEST_F(AFCClientTest, ListsTheRootWithSingleSlashPathsForBothSpellings)
{
    m_device.container->writeFile(QStringLiteral("/top.txt"), "x");
    EXPECT_EQ(pathsOf(list(QStringLiteral("/"))), QStringList { QStringLiteral("/top.txt") });
    EXPECT_EQ(pathsOf(list(QString())), QStringList { QStringLiteral("/top.txt") });
    EXPECT_EQ(client()->workingRootPath(), QStringLiteral("/"));
}

// As in the Android listings: no caller may build a path from these names.
TEST_F(AFCClientTest, NamesThatAreNotOnePlainComponentAreLeftOutWithAWarning)
{
    m_device.container->writeFile(QStringLiteral("/Docs/ok.txt"), "ok");
    m_device.container->writeFile(QStringLiteral("/secret.txt"), "s");
    Faults faults;
    // Adds names to the /Docs listing that climb out, hold a slash, are empty or are absolute.
    // Each one is dropped with one warning naming it.
    faults.extraNames[QStringLiteral("/Docs")] = { QStringLiteral("../secret.txt"), QStringLiteral("a/b"),
        QString(), QStringLiteral("/secret.txt") };
    m_device.container->setFaults(faults);
    // Captures log messages for as long as it is in scope.
    const LogCapture capture;
    EXPECT_EQ(namesOf(list(QStringLiteral("/Docs"))), QStringList { QStringLiteral("ok.txt") });
    EXPECT_EQ(capture.texts("com.brantholm.velmora.afc", QtWarningMsg),
        (QStringList { QStringLiteral("Skipped an entry with an unusable name: ../secret.txt"),
            QStringLiteral("Skipped an entry with an unusable name: a/b"),
            QStringLiteral("Skipped an entry with an unusable name: "),
            QStringLiteral("Skipped an entry with an unusable name: /secret.txt") }));
}

TEST_F(AFCClientTest, AnEmptyFolderListsNothing)
{
    m_device.container->makeFolder(QStringLiteral("/Empty"));
    EXPECT_TRUE(list(QStringLiteral("/Empty")).isEmpty());
}

// One root fallback case: the path listed, the status each ReadDirectory path answers with, the
// working root expected afterwards, the item paths listed, and every path tried in order.
struct FallbackCase {
    const char* name;
    QString listedPath;
    std::map<QString, quint64> listingStatuses;
    QString expectedRoot;
    QStringList expectedPaths;
    QStringList expectedTries;

    friend void PrintTo(const FallbackCase& testCase, std::ostream* out) { *out << testCase.name; }
};

class AFCClientFallbackTest : public AFCClientTest, public ::testing::WithParamInterface<FallbackCase> { };

TEST_P(AFCClientFallbackTest, ARefusedRootListsTheFirstFallbackThatWorks)
{
    m_device.container->writeFile(QStringLiteral("/Documents/a.txt"), "a");
    Faults faults;
    faults.listingStatuses = GetParam().listingStatuses;
    m_device.container->setFaults(faults);

    // Item paths are built on the working root that listed, for example Documents/a.txt for the
    // relative spelling.
    EXPECT_EQ(pathsOf(list(GetParam().listedPath)), GetParam().expectedPaths);
    EXPECT_EQ(client()->workingRootPath(), GetParam().expectedRoot);
    EXPECT_EQ(
        pathsOf(m_device.container->requests(QStringLiteral("ReadDirectory"))), GetParam().expectedTries);
}

// Spellings of the root and of the Documents fallbacks, shared by the fallback cases and the tests
// after them.
const QString root = QStringLiteral("/");
const QString documents = QStringLiteral("/Documents");
const QString relativeDocuments = QStringLiteral("Documents");
const QString dotDocuments = QStringLiteral("./Documents");
const QString dot = QStringLiteral(".");

// The fallbacks are tried in a fixed order: /Documents, Documents, ./Documents, then the dot. A
// root that answers permission denied or not found starts the chain. Once in the chain, any error
// moves on to the next spelling, as the ioError in DotDocuments shows.
const FallbackCase fallbackCases[] = {
    { "PermissionDeniedFallsBackToDocuments", root, { { root, Faults::permissionDenied } }, documents,
        { QStringLiteral("/Documents/a.txt") }, { root, documents } },
    { "NotFoundFallsBackToDocuments", root, { { root, Faults::objectNotFound } }, documents,
        { QStringLiteral("/Documents/a.txt") }, { root, documents } },
    { "EmptyPathFallsBackToo", QString(), { { QString(), Faults::permissionDenied } }, documents,
        { QStringLiteral("/Documents/a.txt") }, { QString(), documents } },
    { "RelativeDocuments", root,
        { { root, Faults::permissionDenied }, { documents, Faults::permissionDenied } }, relativeDocuments,
        { QStringLiteral("Documents/a.txt") }, { root, documents, relativeDocuments } },
    { "DotDocuments", root,
        { { root, Faults::objectNotFound }, { documents, Faults::objectNotFound },
            { relativeDocuments, Faults::ioError } },
        dotDocuments, { QStringLiteral("./Documents/a.txt") },
        { root, documents, relativeDocuments, dotDocuments } },
    { "Dot", root,
        { { root, Faults::permissionDenied }, { documents, Faults::permissionDenied },
            { relativeDocuments, Faults::permissionDenied }, { dotDocuments, Faults::permissionDenied } },
        dot, { QStringLiteral("./Documents") }, { root, documents, relativeDocuments, dotDocuments, dot } },
};

INSTANTIATE_TEST_SUITE_P(Fallbacks, AFCClientFallbackTest, ::testing::ValuesIn(fallbackCases),
    [](const ::testing::TestParamInfo<FallbackCase>& info) { return std::string(info.param.name); });

TEST_F(AFCClientTest, WhenEveryFallbackFailsTheRootsOwnErrorIsReported)
{
    Faults faults;
    faults.listingStatuses = { { root, Faults::objectNotFound }, { documents, Faults::permissionDenied },
        { relativeDocuments, Faults::permissionDenied }, { dotDocuments, Faults::permissionDenied },
        { dot, Faults::ioError } };
    m_device.container->setFaults(faults);
    // Every fallback fails, so the root's own objectNotFound is reported instead of the last
    // fallback's ioError, and the working root stays /.
    EXPECT_EQ(
        errorOf([&] { client()->listContents(root); }), QStringLiteral("AFC Error: objectNotFound (code 8)"));
    EXPECT_EQ(client()->workingRootPath(), root);
}

TEST_F(AFCClientTest, OtherRootErrorsFailWithoutFallingBack)
{
    Faults faults;
    // An ioError at the root does not start the fallbacks, so only / is tried.
    faults.listingStatuses = { { root, Faults::ioError } };
    m_device.container->setFaults(faults);
    EXPECT_EQ(errorOf([&] { client()->listContents(root); }), QStringLiteral("AFC Error: ioError (code 20)"));
    EXPECT_EQ(pathsOf(m_device.container->requests(QStringLiteral("ReadDirectory"))), QStringList { root });
}

TEST_F(AFCClientTest, ARefusedSubfolderFailsAtOnce)
{
    m_device.container->makeFolder(QStringLiteral("/Documents/Private"));
    Faults faults;
    // Only the root falls back: a refused subfolder fails after a single request.
    faults.pathStatuses = { { QStringLiteral("/Documents/Private"), Faults::permissionDenied } };
    m_device.container->setFaults(faults);
    EXPECT_EQ(errorOf([&] { client()->listContents(QStringLiteral("/Documents/Private")); }),
        QStringLiteral("AFC Error: permDenied (code 10)"));
    EXPECT_EQ(m_device.container->requests(QStringLiteral("ReadDirectory")).size(), 1);
}

TEST_F(AFCClientTest, EveryRootListingTriesTheFallbacksAgainAndTheWorkingRootStays)
{
    m_device.container->writeFile(QStringLiteral("/Documents/a.txt"), "a");
    Faults faults;
    faults.listingStatuses = { { root, Faults::permissionDenied } };
    m_device.container->setFaults(faults);
    // Each root listing starts again from /, so the log shows the same two tries twice.
    list(root);
    list(root);
    EXPECT_EQ(pathsOf(m_device.container->requests(QStringLiteral("ReadDirectory"))),
        (QStringList { root, documents, root, documents }));

    // A root that lists again does not reset the working root.
    m_device.container->setFaults({});
    // The root now lists directly and shows its one folder, /Documents, while workingRootPath
    // still reports the earlier fallback.
    EXPECT_EQ(pathsOf(list(root)), QStringList { documents });
    EXPECT_EQ(client()->workingRootPath(), documents);
}

// One odd GetFileInfo answer, given as key and value texts in turn or as a refusal, with the type,
// size and date the item should end up with.
struct MalformedInfoCase {
    const char* name;
    QByteArrayList info; // or none, for a refused GetFileInfo
    bool refused;
    bool isDirectory;
    qint64 size;
    std::optional<QDateTime> date;

    friend void PrintTo(const MalformedInfoCase& testCase, std::ostream* out) { *out << testCase.name; }
};

class AFCClientMalformedInfoTest : public AFCClientTest,
                                   public ::testing::WithParamInterface<MalformedInfoCase> { };

TEST_P(AFCClientMalformedInfoTest, ReadsOddAttributesWithTheirDefaults)
{
    const QString path = QStringLiteral("/Documents/odd.bin");
    m_device.container->writeFile(path, "12345");
    Faults faults;
    // A refused lookup is set as a path status; otherwise the device's answer is replaced by the
    // case's keys and values.
    if (GetParam().refused)
        faults.pathStatuses[path] = Faults::permissionDenied;
    else
        faults.fileInfo[path] = GetParam().info;
    m_device.container->setFaults(faults);

    const QList<FileItem> items = list(QStringLiteral("/Documents"));
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].path, path);
    EXPECT_EQ(items[0].isDirectory, GetParam().isDirectory);
    EXPECT_EQ(items[0].size, GetParam().size);
    EXPECT_EQ(items[0].modifiedDate, GetParam().date);
}

// Unreadable or absent values give size 0 and no date, and a key left without a value is ignored
// while earlier pairs still count. st_mtime is in nanoseconds and keeps its milliseconds:
// 1500000000999000000 ns becomes 1,500,000,000,999 ms. Even a refused lookup still lists the item.
const MalformedInfoCase malformedInfoCases[] = {
    { "MissingValue", { "st_ifmt", "S_IFDIR", "st_size" }, false, true, 0, std::nullopt },
    { "NonNumericSize", { "st_size", "big", "st_ifmt", "S_IFREG" }, false, false, 0, std::nullopt },
    { "NonNumericDate", { "st_size", "5", "st_mtime", "yesterday" }, false, false, 5, std::nullopt },
    { "FractionalSecondsKept", { "st_mtime", "1500000000999000000" }, false, false, 0,
        QDateTime::fromMSecsSinceEpoch(1'500'000'000'999, Qt::UTC) },
    { "EmptyAnswer", {}, false, false, 0, std::nullopt },
    { "RefusedAttributes", {}, true, false, 0, std::nullopt },
};

INSTANTIATE_TEST_SUITE_P(Answers, AFCClientMalformedInfoTest, ::testing::ValuesIn(malformedInfoCases),
    [](const ::testing::TestParamInfo<MalformedInfoCase>& info) { return std::string(info.param.name); });

// Folder creation, deletion and renaming

TEST_F(AFCClientTest, CreatesAFolderAndAcceptsOneThatExists)
{
    // Creating a folder that already exists as a folder succeeds, and both calls send
    // MakeDirectory.
    offMainThread([&] { client()->createDirectory(QStringLiteral("/Documents/New")); });
    EXPECT_TRUE(QFileInfo(m_device.container->localPath(QStringLiteral("/Documents/New"))).isDir());
    offMainThread([&] { client()->createDirectory(QStringLiteral("/Documents/New")); });
    EXPECT_EQ(m_device.container->requests(QStringLiteral("MakeDirectory")).size(), 2);
}

// The device answers objectExists for a file of that name as for a folder.
TEST_F(AFCClientTest, AFileInTheWayOfANewFolderIsAnErrorNamingIt)
{
    m_device.container->writeFile(QStringLiteral("/Documents/Taken"), "x");
    EXPECT_EQ(errorOf([&] { client()->createDirectory(QStringLiteral("/Documents/Taken")); }),
        QStringLiteral(
            "File I/O error: Cannot create the folder /Documents/Taken: a file of that name exists"));
    // The file in the way keeps its content.
    EXPECT_EQ(
        m_device.container->readFile(QStringLiteral("/Documents/Taken")), std::optional<QByteArray>("x"));
}

TEST_F(AFCClientTest, ARefusedFolderCreationReportsItsCode)
{
    Faults faults;
    faults.pathStatuses = { { QStringLiteral("/Locked"), Faults::permissionDenied } };
    m_device.container->setFaults(faults);
    // Any other refusal passes on the device's status name and code.
    EXPECT_EQ(errorOf([&] { client()->createDirectory(QStringLiteral("/Locked")); }),
        QStringLiteral("AFC Error: permDenied (code 10)"));
}

TEST_F(AFCClientTest, RemovesAFileAndAnEmptyFolderWithOneRequest)
{
    m_device.container->writeFile(QStringLiteral("/a.txt"), "a");
    m_device.container->makeFolder(QStringLiteral("/Empty"));
    // A file and an empty folder each go with a single RemovePath.
    offMainThread([&] {
        client()->removePath(QStringLiteral("/a.txt"));
        client()->removePath(QStringLiteral("/Empty"));
    });
    EXPECT_FALSE(m_device.container->exists(QStringLiteral("/a.txt")));
    EXPECT_FALSE(m_device.container->exists(QStringLiteral("/Empty")));
    EXPECT_EQ(pathsOf(m_device.container->requests(QStringLiteral("RemovePath"))),
        (QStringList { QStringLiteral("/a.txt"), QStringLiteral("/Empty") }));
}

TEST_F(AFCClientTest, RemovesAFolderTreeFilesBeforeTheirFolder)
{
    m_device.container->writeFile(QStringLiteral("/Tree/a.txt"), "a");
    m_device.container->writeFile(QStringLiteral("/Tree/Sub/b.txt"), "b");
    m_device.container->makeFolder(QStringLiteral("/Tree/Sub/Deeper"));
    offMainThread([&] { client()->removePath(QStringLiteral("/Tree")); });
    EXPECT_FALSE(m_device.container->exists(QStringLiteral("/Tree")));
    // The first request finds the folder not empty; then depth first, in the device's order.
    EXPECT_EQ(pathsOf(m_device.container->requests(QStringLiteral("RemovePath"))),
        (QStringList { QStringLiteral("/Tree"), QStringLiteral("/Tree/Sub/Deeper"),
            QStringLiteral("/Tree/Sub/b.txt"), QStringLiteral("/Tree/Sub"), QStringLiteral("/Tree/a.txt"),
            QStringLiteral("/Tree") }));
}

TEST_F(AFCClientTest, AFailureDeepInsideStopsTheDeletionWithItsCode)
{
    m_device.container->writeFile(QStringLiteral("/Tree/A/locked.txt"), "l");
    m_device.container->writeFile(QStringLiteral("/Tree/A/z.txt"), "z");
    m_device.container->writeFile(QStringLiteral("/Tree/a.txt"), "a");
    Faults faults;
    // The refused file stops the removal part way, and all three files are still there afterwards.
    faults.pathStatuses = { { QStringLiteral("/Tree/A/locked.txt"), Faults::permissionDenied } };
    m_device.container->setFaults(faults);
    EXPECT_EQ(errorOf([&] { client()->removePath(QStringLiteral("/Tree")); }),
        QStringLiteral("AFC Error: permDenied (code 10)"));
    EXPECT_TRUE(m_device.container->exists(QStringLiteral("/Tree/A/locked.txt")));
    EXPECT_TRUE(m_device.container->exists(QStringLiteral("/Tree/A/z.txt")));
    EXPECT_TRUE(m_device.container->exists(QStringLiteral("/Tree/a.txt")));
}

TEST_F(AFCClientTest, RemovingSomethingMissingReportsNotFound)
{
    // A missing path gets no special handling: the device's not-found status is reported.
    EXPECT_EQ(errorOf([&] { client()->removePath(QStringLiteral("/absent")); }),
        QStringLiteral("AFC Error: objectNotFound (code 8)"));
}

TEST_F(AFCClientTest, RenamesAndMovesPaths)
{
    m_device.container->writeFile(QStringLiteral("/a.txt"), "a");
    m_device.container->makeFolder(QStringLiteral("/Folder"));
    offMainThread([&] {
        // A rename within a folder and a move into another folder use the same call.
        client()->renamePath(QStringLiteral("/a.txt"), QStringLiteral("/b.txt"));
        client()->renamePath(QStringLiteral("/b.txt"), QStringLiteral("/Folder/c.txt"));
    });
    EXPECT_FALSE(m_device.container->exists(QStringLiteral("/a.txt")));
    EXPECT_EQ(m_device.container->readFile(QStringLiteral("/Folder/c.txt")), std::optional<QByteArray>("a"));
    const SimulatedAFCServer::Request rename { QStringLiteral("RenamePath"), QStringLiteral("/a.txt"), 0,
        QStringLiteral("/b.txt") };
    // The first RenamePath logged carries the old path and the new one.
    EXPECT_EQ(m_device.container->requests(QStringLiteral("RenamePath")).first(), rename);
}

// The device's rename replaces whatever has the new name; the client refuses rather than lose it.
TEST_F(AFCClientTest, ARenameOntoAnExistingNameIsRefusedAndBothItemsStay)
{
    m_device.container->writeFile(QStringLiteral("/a.txt"), "a");
    m_device.container->writeFile(QStringLiteral("/b.txt"), "b");
    m_device.container->makeFolder(QStringLiteral("/Empty"));
    m_device.container->makeFolder(QStringLiteral("/Other"));
    // Each target already exists, as a file or as an empty folder, so the client refuses before
    // sending any RenamePath. The message names only the target's last component.
    const struct {
        QString from;
        QString to;
        QString name;
    } cases[] = {
        { QStringLiteral("/a.txt"), QStringLiteral("/b.txt"), QStringLiteral("b.txt") },
        { QStringLiteral("/a.txt"), QStringLiteral("/Empty"), QStringLiteral("Empty") },
        { QStringLiteral("/Other"), QStringLiteral("/Empty"), QStringLiteral("Empty") },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.to.toStdString());
        EXPECT_EQ(errorOf([&] { client()->renamePath(row.from, row.to); }),
            QStringLiteral("File I/O error: An item named \"%1\" already exists").arg(row.name));
    }
    EXPECT_TRUE(m_device.container->requests(QStringLiteral("RenamePath")).isEmpty());
    EXPECT_EQ(m_device.container->readFile(QStringLiteral("/a.txt")), std::optional<QByteArray>("a"));
    EXPECT_EQ(m_device.container->readFile(QStringLiteral("/b.txt")), std::optional<QByteArray>("b"));
    EXPECT_TRUE(QFileInfo(m_device.container->localPath(QStringLiteral("/Empty"))).isDir());
    EXPECT_TRUE(QFileInfo(m_device.container->localPath(QStringLiteral("/Other"))).isDir());
}

// A look at the new name that the device answers with an error tells nothing of what is there: the
// rename does not go ahead on it, since the device's rename would replace an item there.
TEST_F(AFCClientTest, ARenameWhoseLookAtTheNewNameFailsIsNotMadeAndBothItemsStay)
{
    m_device.container->writeFile(QStringLiteral("/a.txt"), "a");
    m_device.container->writeFile(QStringLiteral("/b.txt"), "b");
    Faults faults;
    // Looking up the new name fails with an I/O error; the exact error text is not pinned here.
    faults.fileInfoStatuses = { { QStringLiteral("/b.txt"), Faults::ioError } };
    m_device.container->setFaults(faults);
    EXPECT_FALSE(errorOf([&] { client()->renamePath(QStringLiteral("/a.txt"), QStringLiteral("/b.txt")); })
            .isEmpty());
    EXPECT_TRUE(m_device.container->requests(QStringLiteral("RenamePath")).isEmpty());
    EXPECT_EQ(m_device.container->readFile(QStringLiteral("/a.txt")), std::optional<QByteArray>("a"));
    EXPECT_EQ(m_device.container->readFile(QStringLiteral("/b.txt")), std::optional<QByteArray>("b"));
}

TEST_F(AFCClientTest, ARenameThatChangesOnlyLetterCaseGoesThroughUnlessTheNameIsTaken)
{
    m_device.container->writeFile(QStringLiteral("/Docs/photo.jpg"), "p");
    // A change of case alone goes through, since no other item holds the new spelling.
    offMainThread(
        [&] { client()->renamePath(QStringLiteral("/Docs/photo.jpg"), QStringLiteral("/Docs/Photo.JPG")); });
    EXPECT_EQ(namesOf(list(QStringLiteral("/Docs"))), QStringList { QStringLiteral("Photo.JPG") });

    // Where case tells names apart, both spellings may be there: the other one is never replaced.
    m_device.container->writeFile(QStringLiteral("/Docs/photo.jpg"), "other");
    EXPECT_EQ(errorOf([&] {
        client()->renamePath(QStringLiteral("/Docs/Photo.JPG"), QStringLiteral("/Docs/photo.jpg"));
    }),
        QStringLiteral("File I/O error: An item named \"photo.jpg\" already exists"));
    EXPECT_EQ(
        m_device.container->readFile(QStringLiteral("/Docs/photo.jpg")), std::optional<QByteArray>("other"));
}

TEST_F(AFCClientTest, RenameFailuresReportTheirCode)
{
    m_device.container->writeFile(QStringLiteral("/Locked.txt"), "l");
    Faults faults;
    faults.pathStatuses = { { QStringLiteral("/Locked.txt"), Faults::permissionDenied } };
    m_device.container->setFaults(faults);
    // A missing source passes on the device's not-found status, and a refused source passes on its
    // permission code.
    EXPECT_EQ(errorOf([&] { client()->renamePath(QStringLiteral("/absent"), QStringLiteral("/b")); }),
        QStringLiteral("AFC Error: objectNotFound (code 8)"));
    EXPECT_EQ(errorOf([&] { client()->renamePath(QStringLiteral("/Locked.txt"), QStringLiteral("/b")); }),
        QStringLiteral("AFC Error: permDenied (code 10)"));
}

TEST_F(AFCClientTest, AVanishedDeviceFailsLaterOperationsAndTheClientCanStillBeReleased)
{
    // Connects before the device is taken away.
    client();
    m_device.simulator.detach(SimulatedAppDevice::udid);
    EXPECT_EQ(
        errorOf([&] { client()->listContents(root); }), QStringLiteral("AFC Error: muxError (code 30)"));
    // Releasing the client after the device is gone must return normally.
    m_client.reset();
}

// The serial queue

TEST_F(AFCClientTest, AListingWaitsUntilARunningTransferOfTheSameClientHasEnded)
{
    // Three chunks, so the download makes several reads and the transfer is still open while the
    // held read waits.
    m_device.container->writeFile(QStringLiteral("/big.bin"), QByteArray(3 * AFCClient::chunkSize, 'b'));
    const QString destination = m_device.container->rootPath() + QStringLiteral("-download.bin");
    // The container keeps the next read waiting until releaseRead, which holds the download in
    // progress.
    m_device.container->holdNextRead();
    std::shared_ptr<AFCClient> shared = client();
    auto download = std::async(std::launch::async,
        [&] { shared->downloadFile(QStringLiteral("/big.bin"), destination, 3 * AFCClient::chunkSize); });
    // Goes on only once the download is inside its held read.
    ASSERT_TRUE(m_device.container->waitForHeldRead());

    // Same client as the transfer, so the listing joins that client's serial queue.
    auto listing = std::async(std::launch::async, [&] { return shared->listContents(root); });
    // Held for as long as the transfer is: it may never finish first.
    EXPECT_EQ(listing.wait_for(100ms), std::future_status::timeout);
    m_device.container->releaseRead();
    download.get();
    EXPECT_EQ(namesOf(listing.get()), QStringList { QStringLiteral("big.bin") });
    QFile::remove(destination);

    const QList<SimulatedAFCServer::Request> requests = m_device.container->requests();
    // Indexes of the last FileClose and of the first ReadDirectory in the log, both -1 until
    // found. Every close must come before the listing's first request.
    qsizetype lastClose = -1;
    qsizetype firstListing = -1;
    for (qsizetype index = 0; index < requests.size(); ++index) {
        if (requests[index].operation == QLatin1String("FileClose"))
            lastClose = index;
        if (requests[index].operation == QLatin1String("ReadDirectory") && firstListing < 0)
            firstListing = index;
    }
    EXPECT_LT(lastClose, firstListing);
}

TEST_F(AFCClientTest, DifferentClientsWorkInParallel)
{
    m_device.container->writeFile(QStringLiteral("/big.bin"), QByteArray(2 * AFCClient::chunkSize, 'b'));
    const QString destination = m_device.container->rootPath() + QStringLiteral("-download.bin");
    std::shared_ptr<AFCClient> first = client();
    // A second connection gives a separate client with its own queue.
    std::shared_ptr<AFCClient> second = m_device.connect();
    m_device.container->holdNextRead();
    auto download = std::async(std::launch::async,
        [&] { first->downloadFile(QStringLiteral("/big.bin"), destination, 2 * AFCClient::chunkSize); });
    ASSERT_TRUE(m_device.container->waitForHeldRead());

    // The other client lists while the first one's read is still held, so it must not wait behind
    // the download.
    auto listing = std::async(std::launch::async, [&] { return second->listContents(root); });
    // The backstop only keeps a broken build from hanging the run.
    ASSERT_EQ(listing.wait_for(EventWait::backstop), std::future_status::ready);
    EXPECT_EQ(namesOf(listing.get()), QStringList { QStringLiteral("big.bin") });
    // The held read is released only after the listing has returned, and then the download
    // completes.
    m_device.container->releaseRead();
    download.get();
    QFile::remove(destination);
}

} // namespace
