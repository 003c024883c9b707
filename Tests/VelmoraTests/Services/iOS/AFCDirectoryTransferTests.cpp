/*
 * Tests AFCClient's uploadDirectory and downloadDirectory against a simulated device container,
 * running each transfer through the fixture's off-main-thread wrappers. Each test builds a tree in
 * a temporary local folder or in the container, optionally sets faults, and then checks four
 * things: the resulting tree as flattened by treeOf, the requests the container recorded, the
 * reports collected by ProgressLog, and the text of any VelmoraError. The tests expect an upload
 * to stop at its first failure. They expect a download to skip each failing item, log it, and
 * throw one summary at the end. Both throw OperationCancelled once their stop token fires, keeping
 * whatever finished before that. Parameterized suites repeat download checks for two spellings of
 * the remote path and for listed names that would lead outside the destination.
 */
#include "Bridge/VelmoraError.h"
#include "Fixtures/LogCapture.h"
#include "Fixtures/OffMainThread.h"
#include "Fixtures/SimulatedAppDevice.h"
#include "Platform/OperationCancelled.h"
#include "Services/iOS/AFCClient.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <ostream>
#include <stop_token>
#include <string>
#include <sys/stat.h>
#include <vector>

using Faults = SimulatedAFCFaults;

// Beside the type, where GoogleTest looks for it.
inline void PrintTo(const TransferProgress& progress, std::ostream* out)
{
    *out << "{files " << progress.completedFiles << "/" << progress.totalFiles << ", bytes "
         << progress.completedBytes << "/" << progress.totalBytes << ", current " << progress.currentFileBytes
         << "/" << progress.currentFileTotal << "}";
}

namespace {

// Builds an expected report from positional fields, with the in-progress pair defaulting to zero
// as in reports made between files; record(3, 1, 30, 10) reads as one of three files and 10 of 30
// bytes done.
TransferProgress record(qint64 totalFiles, qint64 completedFiles, qint64 totalBytes, qint64 completedBytes,
    qint64 currentFileBytes = 0, qint64 currentFileTotal = 0)
{
    return { totalFiles, completedFiles, totalBytes, completedBytes, currentFileBytes, currentFileTotal };
}

// Keeps every report in arrival order; the mutex guards m_reports between the callback the
// transfer calls and reports(), which the test reads.
class ProgressLog {
public:
    // The callable captures this, so the ProgressLog must outlive the transfer. onReport runs
    // after the report is stored and outside the lock, so it can call reports() or request a stop
    // without deadlocking on the non-recursive mutex.
    AFCClient::DirectoryProgress callback(std::function<void(const TransferProgress&)> onReport = {})
    {
        return [this, onReport](const TransferProgress& progress) {
            {
                const std::lock_guard lock(m_mutex);
                m_reports.push_back(progress);
            }
            if (onReport)
                onReport(progress);
        };
    }
    // Returns a copy taken under the lock, so the vector a test compares cannot change while it is
    // compared.
    std::vector<TransferProgress> reports() const
    {
        const std::lock_guard lock(m_mutex);
        return m_reports;
    }

private:
    // Mutable so that the const reports() can lock it.
    mutable std::mutex m_mutex;
    std::vector<TransferProgress> m_reports;
};

class AFCDirectoryTransferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // ASSERT in SetUp ends the test, since every local path below depends on this folder.
        ASSERT_TRUE(m_local.isValid());
        // Every transfer helper below goes through this one client.
        m_client = m_device.connect();
    }

    // The folder that a download goes into, inside the test's folder, so that anything written
    // beside it can be seen.
    QString destination() const { return m_local.filePath(QStringLiteral("Downloaded")); }

    // Any missing parent folders are made first, so Tree/a/c/d.txt creates the whole chain. ASSERT
    // here only returns from this helper, so a failed open or short write leaves the calling test
    // running.
    void writeLocal(const QString& relativePath, const QByteArray& bytes) const
    {
        const QString path = m_local.filePath(relativePath);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // Every file and folder below folder, relative, sorted; a file as "path=contents".
    static QStringList treeOf(const QString& folder)
    {
        QStringList entries;
        // Hidden brings in dot files such as .hidden, NoDotAndDotDot drops the . and .. entries,
        // and Subdirectories walks to any depth.
        QDirIterator iterator(
            folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (iterator.hasNext()) {
            iterator.next();
            const QString relative = QDir(folder).relativeFilePath(iterator.filePath());
            // A folder is listed with a trailing slash, so an empty folder still appears, and
            // after sorting a/ lands just before a/b.txt.
            if (iterator.fileInfo().isDir()) {
                entries.append(relative + QLatin1Char('/'));
            } else {
                QFile file(iterator.filePath());
                file.open(QIODevice::ReadOnly);
                entries.append(relative + QLatin1Char('=') + QString::fromUtf8(file.readAll()));
            }
        }
        // Sorting makes the list independent of the order in which the file system returns
        // entries.
        entries.sort();
        return entries;
    }

    // Both transfer helpers capture by reference, so progress and stopToken must live until
    // offMainThread returns. The tests rely on exceptions from the client reaching errorOf or
    // EXPECT_THROW through this call.
    void uploadDirectory(const QString& localFolder, const QString& remotePath,
        AFCClient::DirectoryProgress progress = {}, std::stop_token stopToken = {})
    {
        offMainThread([&] {
            m_client->uploadDirectory(m_local.filePath(localFolder), remotePath, progress, stopToken);
        });
    }

    void downloadDirectory(
        const QString& remotePath, AFCClient::DirectoryProgress progress = {}, std::stop_token stopToken = {})
    {
        offMainThread([&] { m_client->downloadDirectory(remotePath, destination(), progress, stopToken); });
    }

    // Returns the description of the VelmoraError that work throws. Any other exception escapes to
    // GoogleTest. If nothing is thrown, a failure is recorded and an empty string is returned,
    // which also fails the caller's comparison.
    static QString errorOf(const std::function<void()>& work)
    {
        try {
            work();
        } catch (const VelmoraError& error) {
            return error.description();
        }
        ADD_FAILURE() << "no VelmoraError was thrown";
        return QString();
    }

    // A rename is shown by its new path: the one a finished upload puts its file at.
    QStringList requestedPaths(const QStringList& operations) const
    {
        QStringList paths;
        // Requests are kept in the order the container recorded them, which is what lets the tests
        // check sequence.
        for (const SimulatedAFCServer::Request& request : m_device.container->requests()) {
            if (operations.contains(request.operation))
                paths.append(request.operation + QLatin1Char(' ')
                    + (request.operation == QLatin1String("RenamePath") ? request.target : request.path));
        }
        return paths;
    }

    // Every test sets its faults before starting the transfer they are meant to affect.
    void setFaults(const std::function<void(Faults&)>& change) { m_device.container->changeFaults(change); }

    // The tests inspect the device's files and recorded requests through m_device.container.
    SimulatedAppDevice m_device;
    QTemporaryDir m_local;
    std::shared_ptr<AFCClient> m_client;
};

// Uploads

TEST_F(AFCDirectoryTransferTest, AnEmptyFolderIsCreatedWithOneReportOfZeros)
{
    // An empty folder has no files and no bytes, so its single report is the all-zero default.
    QDir().mkpath(m_local.filePath(QStringLiteral("Empty")));
    ProgressLog progress;
    uploadDirectory(QStringLiteral("Empty"), QStringLiteral("/Documents/Empty"), progress.callback());
    EXPECT_TRUE(QFileInfo(m_device.container->localPath(QStringLiteral("/Documents/Empty"))).isDir());
    EXPECT_EQ(progress.reports(), std::vector<TransferProgress> { TransferProgress() });
}

TEST_F(AFCDirectoryTransferTest, FoldersGoBeforeTheirContentsInPathOrder)
{
    writeLocal(QStringLiteral("Tree/a/b.txt"), "bb");
    writeLocal(QStringLiteral("Tree/a/c/d.txt"), "dddd");
    writeLocal(QStringLiteral("Tree/z.txt"), "z");
    writeLocal(QStringLiteral("Tree/.hidden"), "h");
    uploadDirectory(QStringLiteral("Tree"), QStringLiteral("/Tree"));

    // Each MakeDirectory comes before the rename of any file inside it, and .hidden sorts first
    // because '.' is below 'a'.
    EXPECT_EQ(requestedPaths({ QStringLiteral("MakeDirectory"), QStringLiteral("RenamePath") }),
        (QStringList { QStringLiteral("MakeDirectory /Tree"), QStringLiteral("RenamePath /Tree/.hidden"),
            QStringLiteral("MakeDirectory /Tree/a"), QStringLiteral("RenamePath /Tree/a/b.txt"),
            QStringLiteral("MakeDirectory /Tree/a/c"), QStringLiteral("RenamePath /Tree/a/c/d.txt"),
            QStringLiteral("RenamePath /Tree/z.txt") }));
    EXPECT_EQ(treeOf(m_device.container->localPath(QStringLiteral("/Tree"))),
        (QStringList { QStringLiteral(".hidden=h"), QStringLiteral("a/"), QStringLiteral("a/b.txt=bb"),
            QStringLiteral("a/c/"), QStringLiteral("a/c/d.txt=dddd"), QStringLiteral("z.txt=z") }));
}

TEST_F(AFCDirectoryTransferTest, PathsSortByCodePointWithCapitalsFirst)
{
    // 'B' has a lower code point than 'a', so B.txt is sent before the folder a even though a
    // case-insensitive order would put it after.
    for (const char* name : { "Box/a.txt", "Box/B.txt", "Box/a b.txt", "Box/a/x" })
        writeLocal(QString::fromLatin1(name), "x");
    uploadDirectory(QStringLiteral("Box"), QStringLiteral("/Box"));
    // " " and "." come before "/", so "a b.txt" and "a.txt" go between the folder a and its contents.
    EXPECT_EQ(requestedPaths({ QStringLiteral("MakeDirectory"), QStringLiteral("RenamePath") }),
        (QStringList { QStringLiteral("MakeDirectory /Box"), QStringLiteral("RenamePath /Box/B.txt"),
            QStringLiteral("MakeDirectory /Box/a"), QStringLiteral("RenamePath /Box/a b.txt"),
            QStringLiteral("RenamePath /Box/a.txt"), QStringLiteral("RenamePath /Box/a/x") }));
}

TEST_F(AFCDirectoryTransferTest, ALinkToAFileAndAFifoAreLeftOut)
{
    writeLocal(QStringLiteral("target.txt"), "linked");
    writeLocal(QStringLiteral("Box/plain.txt"), "plain");
    // The link sits inside Box but points at target.txt outside it.
    ASSERT_TRUE(QFile::link(
        m_local.filePath(QStringLiteral("target.txt")), m_local.filePath(QStringLiteral("Box/link.txt"))));
    // Reading a FIFO would wait for a writer for ever.
    ASSERT_EQ(::mkfifo(QFile::encodeName(m_local.filePath(QStringLiteral("Box/pipe"))).constData(), 0600), 0);
    uploadDirectory(QStringLiteral("Box"), QStringLiteral("/Box"));
    // What a link leads to may lie far outside the folder.
    EXPECT_EQ(treeOf(m_device.container->localPath(QStringLiteral("/Box"))),
        (QStringList { QStringLiteral("plain.txt=plain") }));
}

// The totals are 3 files and 10 + 20 + 0 = 30 bytes. Each non-empty file here fits in one chunk,
// so it gives one report with currentFileBytes equal to its size. The following report adds the
// file's bytes, giving 10 and then 30, in path order one, two, zero.
TEST_F(AFCDirectoryTransferTest, UploadReportsTheTotalsEveryChunkAndEveryFile)
{
    writeLocal(QStringLiteral("Box/one.txt"), QByteArray(10, '1'));
    writeLocal(QStringLiteral("Box/two.txt"), QByteArray(20, '2'));
    writeLocal(QStringLiteral("Box/zero.txt"), QByteArray());
    ProgressLog progress;
    uploadDirectory(QStringLiteral("Box"), QStringLiteral("/Box"), progress.callback());
    EXPECT_EQ(progress.reports(),
        (std::vector<TransferProgress> { record(3, 0, 30, 0), record(3, 0, 30, 0, 10, 10),
            record(3, 1, 30, 10), record(3, 1, 30, 10, 20, 20), record(3, 2, 30, 30),
            // The empty file makes no chunk report and adds nothing but its count.
            record(3, 3, 30, 30) }));
}

// a.txt is sent before the refused b.txt, so it stays, and c.txt is never attempted.
TEST_F(AFCDirectoryTransferTest, TheFirstFailingFileEndsTheUpload)
{
    for (const char* name : { "Box/a.txt", "Box/b.txt", "Box/c.txt" })
        writeLocal(QString::fromLatin1(name), "x");
    setFaults(
        [](Faults& faults) { faults.pathStatuses[QStringLiteral("/Box/b.txt")] = Faults::permissionDenied; });
    EXPECT_EQ(errorOf([&] { uploadDirectory(QStringLiteral("Box"), QStringLiteral("/Box")); }),
        QStringLiteral("AFC Error: permDenied (code 10)"));
    EXPECT_TRUE(m_device.container->exists(QStringLiteral("/Box/a.txt")));
    EXPECT_FALSE(m_device.container->exists(QStringLiteral("/Box/b.txt")));
    EXPECT_FALSE(m_device.container->exists(QStringLiteral("/Box/c.txt")));
}

// "Sub" sorts before "z.txt" because 'S' is below 'z', so the refused folder stops the walk before
// z.txt is sent.
TEST_F(AFCDirectoryTransferTest, AFolderThatCannotBeCreatedEndsTheUpload)
{
    writeLocal(QStringLiteral("Box/Sub/a.txt"), "a");
    writeLocal(QStringLiteral("Box/z.txt"), "z");
    setFaults(
        [](Faults& faults) { faults.pathStatuses[QStringLiteral("/Box/Sub")] = Faults::permissionDenied; });
    EXPECT_EQ(errorOf([&] { uploadDirectory(QStringLiteral("Box"), QStringLiteral("/Box")); }),
        QStringLiteral("AFC Error: permDenied (code 10)"));
    EXPECT_FALSE(m_device.container->exists(QStringLiteral("/Box/z.txt")));
}

// The start report already counts the one file and its one byte, and nothing further is reported
// once the root folder is refused.
TEST_F(AFCDirectoryTransferTest, ARootThatCannotBeCreatedFailsAfterTheStartReport)
{
    writeLocal(QStringLiteral("Box/a.txt"), "a");
    setFaults([](Faults& faults) { faults.pathStatuses[QStringLiteral("/Box")] = Faults::permissionDenied; });
    ProgressLog progress;
    EXPECT_EQ(
        errorOf([&] { uploadDirectory(QStringLiteral("Box"), QStringLiteral("/Box"), progress.callback()); }),
        QStringLiteral("AFC Error: permDenied (code 10)"));
    EXPECT_EQ(progress.reports(), std::vector<TransferProgress> { record(1, 0, 1, 0) });
}

// Enumeration fails before any report and before any request reaches the device; the error names
// the absolute local path.
TEST_F(AFCDirectoryTransferTest, AMissingLocalFolderFailsBeforeAnythingHappens)
{
    const QString missing = m_local.filePath(QStringLiteral("Missing"));
    ProgressLog progress;
    EXPECT_EQ(errorOf([&] {
        uploadDirectory(QStringLiteral("Missing"), QStringLiteral("/Missing"), progress.callback());
    }),
        QStringLiteral("File I/O error: Cannot enumerate ") + missing);
    EXPECT_TRUE(progress.reports().empty());
    EXPECT_TRUE(m_device.container->requests().isEmpty());
}

// The stop is requested from inside the report that completes a.txt, so the token must be checked
// before b.txt starts.
TEST_F(AFCDirectoryTransferTest, UploadIsCancelledBetweenFilesAndKeepsWhatWasSent)
{
    for (const char* name : { "Box/a.txt", "Box/b.txt" })
        writeLocal(QString::fromLatin1(name), "x");
    std::stop_source stop;
    ProgressLog progress;
    EXPECT_THROW(uploadDirectory(QStringLiteral("Box"), QStringLiteral("/Box"),
                     progress.callback([&](const TransferProgress& report) {
                         if (report.completedFiles == 1)
                             stop.request_stop();
                     }),
                     stop.get_token()),
        OperationCancelled);
    EXPECT_TRUE(m_device.container->exists(QStringLiteral("/Box/a.txt")));
    EXPECT_FALSE(m_device.container->exists(QStringLiteral("/Box/b.txt")));
}

// Downloads

void fillRemoteTree(SimulatedAFCServer& container)
{
    // Three files of 2, 4 and 1 bytes, totalling 7, plus a folder with no files that only a
    // folder-aware copy reproduces.
    container.writeFile(QStringLiteral("/Docs/a/b.txt"), "bb");
    container.writeFile(QStringLiteral("/Docs/a/c/d.txt"), "dddd");
    container.writeFile(QStringLiteral("/Docs/z.txt"), "z");
    container.makeFolder(QStringLiteral("/Docs/empty"));
}

// The treeOf form expected after a complete download of fillRemoteTree.
const QStringList remoteTree { QStringLiteral("a/"), QStringLiteral("a/b.txt=bb"), QStringLiteral("a/c/"),
    QStringLiteral("a/c/d.txt=dddd"), QStringLiteral("empty/"), QStringLiteral("z.txt=z") };

class AFCDirectoryDownloadPathTest : public AFCDirectoryTransferTest,
                                     public ::testing::WithParamInterface<QString> { };

// Totals of 3 files and 7 bytes come before any copying. Completed bytes then rise 4, 6 and 7 as
// d.txt, b.txt and z.txt finish. Both spellings must give the same tree and reports.
TEST_P(AFCDirectoryDownloadPathTest, CopiesTheWholeTreeWithTotalsFromTheStart)
{
    fillRemoteTree(*m_device.container);
    ProgressLog progress;
    downloadDirectory(GetParam(), progress.callback());
    EXPECT_EQ(treeOf(destination()), remoteTree);
    // Files in walking order, folders first at every level: a/c/d.txt, a/b.txt, z.txt.
    EXPECT_EQ(progress.reports(),
        (std::vector<TransferProgress> { record(3, 0, 7, 0), record(3, 0, 7, 0, 4, 4), record(3, 1, 7, 4),
            record(3, 1, 7, 4, 2, 2), record(3, 2, 7, 6), record(3, 2, 7, 6, 1, 1), record(3, 3, 7, 7) }));
}

// The same download test runs once for /Docs and once for /Docs/.
INSTANTIATE_TEST_SUITE_P(Spellings, AFCDirectoryDownloadPathTest,
    ::testing::Values(QStringLiteral("/Docs"), QStringLiteral("/Docs/")),
    [](const ::testing::TestParamInfo<QString>& info) {
        // Parameter names must be plain identifiers, so each spelling is given a word instead of
        // its path.
        return info.param.endsWith('/') ? "TrailingSlash" : "Plain";
    });

// b.txt fails when read, yet the last report counts 3 files and 9 bytes (3 × 3). A skipped file
// therefore still advances the totals, and no partial b.txt is left behind.
TEST_F(AFCDirectoryTransferTest, AFailingFileIsPassedOverLoggedAndFailsTheDownloadAtTheEnd)
{
    for (const char* name : { "/Docs/a.txt", "/Docs/b.txt", "/Docs/c.txt" })
        m_device.container->writeFile(QString::fromLatin1(name), "xyz");
    setFaults([](Faults& faults) {
        faults.readFailures[QStringLiteral("/Docs/b.txt")] = { 0, Faults::ioError };
    });
    ProgressLog progress;
    const LogCapture log;
    EXPECT_EQ(errorOf([&] { downloadDirectory(QStringLiteral("/Docs"), progress.callback()); }),
        QStringLiteral("File I/O error: 1 item could not be copied from /Docs; the first was /Docs/b.txt: "
                       "AFC Error: ioError (code 20)"));
    EXPECT_EQ(
        treeOf(destination()), (QStringList { QStringLiteral("a.txt=xyz"), QStringLiteral("c.txt=xyz") }));
    EXPECT_EQ(progress.reports().back(), record(3, 3, 9, 9));
    // Each skipped file gives exactly one critical message in the afc category.
    EXPECT_EQ(log.texts("com.brantholm.velmora.afc", QtCriticalMsg),
        QStringList { QStringLiteral("Skipped failed file /Docs/b.txt: AFC Error: ioError (code 20)") });
}

// There are three failures: the unlistable a/c, z.txt and y.txt. a/c is named because the walk
// enters folders before files at each level, so it is met first. The message counts all three.
TEST_F(AFCDirectoryTransferTest, EveryFailureIsCountedAndTheFirstNamed)
{
    fillRemoteTree(*m_device.container);
    m_device.container->writeFile(QStringLiteral("/Docs/y.txt"), "y");
    setFaults([](Faults& faults) {
        faults.listingStatuses[QStringLiteral("/Docs/a/c")] = Faults::permissionDenied;
        faults.readFailures[QStringLiteral("/Docs/z.txt")] = { 0, Faults::ioError };
        faults.readFailures[QStringLiteral("/Docs/y.txt")] = { 0, Faults::ioError };
    });
    const LogCapture log;
    EXPECT_EQ(errorOf([&] { downloadDirectory(QStringLiteral("/Docs")); }),
        QStringLiteral("File I/O error: 3 items could not be copied from /Docs; the first was /Docs/a/c: "
                       "AFC Error: permDenied (code 10)"));
    // The unlistable folder is still made; everything that could be copied was.
    EXPECT_EQ(treeOf(destination()),
        (QStringList { QStringLiteral("a/"), QStringLiteral("a/b.txt=bb"), QStringLiteral("a/c/"),
            QStringLiteral("empty/") }));
    // One critical line per failure, matching the count in the error.
    EXPECT_EQ(log.texts("com.brantholm.velmora.afc", QtCriticalMsg).size(), 3);
}

// With the root unlistable, nothing is counted, so the only report is the zero default, but the
// destination folder is still created.
TEST_F(AFCDirectoryTransferTest, AnUnlistableFolderMakesAnEmptyCopyAndFails)
{
    fillRemoteTree(*m_device.container);
    setFaults(
        [](Faults& faults) { faults.listingStatuses[QStringLiteral("/Docs")] = Faults::permissionDenied; });
    ProgressLog progress;
    EXPECT_EQ(errorOf([&] { downloadDirectory(QStringLiteral("/Docs"), progress.callback()); }),
        QStringLiteral("File I/O error: 1 item could not be copied from /Docs; the first was /Docs: "
                       "AFC Error: permDenied (code 10)"));
    EXPECT_TRUE(QFileInfo(destination()).isDir());
    EXPECT_TRUE(treeOf(destination()).isEmpty());
    EXPECT_EQ(progress.reports(), std::vector<TransferProgress> { TransferProgress() });
}

// Names that the device lists must never place a file outside the folder a download goes into: the
// listing leaves them out, and the rest is copied.
struct UnsafeNameCase {
    // Printed by PrintTo and used as the test-name suffix.
    const char* name;
    QString listedName; // added to the listing of /Docs
    friend void PrintTo(const UnsafeNameCase& testCase, std::ostream* out) { *out << testCase.name; }
};

class AFCDirectoryUnsafeNameTest : public AFCDirectoryTransferTest,
                                   public ::testing::WithParamInterface<UnsafeNameCase> { };

// The container holds a file wherever an odd name would lead, so a name that got through would add
// a file that shows up in the tree. Comparing the whole temporary folder, not just Downloaded,
// catches anything written beside the destination.
TEST_P(AFCDirectoryUnsafeNameTest, AnEntryThatWouldLeaveTheFolderIsLeftOutAndNothingIsWrittenOutside)
{
    m_device.container->writeFile(QStringLiteral("/Docs/ok.txt"), "ok");
    // What the odd names lead to inside the container, so that each would download if let through.
    m_device.container->writeFile(QStringLiteral("/secret.txt"), "secret");
    m_device.container->writeFile(QStringLiteral("/Evil/payload.txt"), "payload");
    m_device.container->writeFile(QStringLiteral("/Docs/sub/inner.txt"), "inner");
    // The lambda captures nothing yet can call GetParam, because GetParam is a static member of
    // the parameterized fixture.
    setFaults([](Faults& faults) { faults.extraNames[QStringLiteral("/Docs")] = { GetParam().listedName }; });

    EXPECT_NO_THROW(downloadDirectory(QStringLiteral("/Docs")));
    EXPECT_EQ(treeOf(m_local.path()),
        (QStringList { QStringLiteral("Downloaded/"), QStringLiteral("Downloaded/ok.txt=ok"),
            QStringLiteral("Downloaded/sub/"), QStringLiteral("Downloaded/sub/inner.txt=inner") }));
}

// SlashInside points at a real file. As one listed name containing a slash it is left out, and
// sub/inner.txt still arrives through the normal walk of sub.
const UnsafeNameCase unsafeNameCases[] = {
    { "ParentFile", QStringLiteral("../secret.txt") },
    { "ParentFolder", QStringLiteral("../Evil") },
    { "TwoLevelsUp", QStringLiteral("../../secret.txt") },
    { "AbsolutePath", QStringLiteral("/secret.txt") },
    { "SlashInside", QStringLiteral("sub/inner.txt") },
};

// Each case's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(Names, AFCDirectoryUnsafeNameTest, ::testing::ValuesIn(unsafeNameCases),
    [](const ::testing::TestParamInfo<UnsafeNameCase>& info) { return std::string(info.param.name); });

// The same stop-after-the-first-file pattern as the upload test, checked on the local destination.
TEST_F(AFCDirectoryTransferTest, DownloadIsCancelledBetweenFilesAndKeepsWhatWasCopied)
{
    for (const char* name : { "/Docs/a.txt", "/Docs/b.txt" })
        m_device.container->writeFile(QString::fromLatin1(name), "x");
    std::stop_source stop;
    ProgressLog progress;
    EXPECT_THROW(
        downloadDirectory(QStringLiteral("/Docs"), progress.callback([&](const TransferProgress& report) {
            if (report.completedFiles == 1)
                stop.request_stop();
        }),
            stop.get_token()),
        OperationCancelled);
    EXPECT_EQ(treeOf(destination()), QStringList { QStringLiteral("a.txt=x") });
}

// big.bin is two chunks long and sorts after a.txt. The first chunk report for big.bin therefore
// has completedFiles at 1 and a non-zero currentFileBytes. Stopping there must leave no partial
// big.bin behind.
TEST_F(AFCDirectoryTransferTest, DownloadCancelledInsideAFileLeavesNoPartOfIt)
{
    m_device.container->writeFile(QStringLiteral("/Docs/a.txt"), "a");
    m_device.container->writeFile(QStringLiteral("/Docs/big.bin"), QByteArray(2 * AFCClient::chunkSize, 'b'));
    std::stop_source stop;
    ProgressLog progress;
    EXPECT_THROW(
        downloadDirectory(QStringLiteral("/Docs"), progress.callback([&](const TransferProgress& report) {
            if (report.currentFileBytes > 0 && report.completedFiles == 1)
                stop.request_stop();
        }),
            stop.get_token()),
        OperationCancelled);
    EXPECT_EQ(treeOf(destination()), QStringList { QStringLiteral("a.txt=a") });
}

// A plain file named Downloaded stands where the destination folder would go. The start report of
// 1 file and 1 byte shows that the totals are counted before the local folder is made.
TEST_F(AFCDirectoryTransferTest, ALocalFolderThatCannotBeMadeFailsAfterTheStartReport)
{
    m_device.container->writeFile(QStringLiteral("/Docs/a.txt"), "a");
    writeLocal(QStringLiteral("Downloaded"), "a file in the way");
    ProgressLog progress;
    EXPECT_EQ(errorOf([&] { downloadDirectory(QStringLiteral("/Docs"), progress.callback()); }),
        QStringLiteral("File I/O error: Cannot create local folder: ") + destination());
    EXPECT_EQ(progress.reports(), std::vector<TransferProgress> { record(1, 0, 1, 0) });
}

// d.txt is one chunk plus 5 bytes, so it crosses a chunk boundary, .z is hidden and empty, and
// empty has no files; the round trip must carry each of these unchanged.
TEST_F(AFCDirectoryTransferTest, ARoundTripKeepsTheTree)
{
    writeLocal(QStringLiteral("Tree/a/b.txt"), "bb");
    writeLocal(QStringLiteral("Tree/a/c/d.txt"), QByteArray(AFCClient::chunkSize + 5, 'd'));
    writeLocal(QStringLiteral("Tree/.z"), "");
    QDir().mkpath(m_local.filePath(QStringLiteral("Tree/empty")));
    uploadDirectory(QStringLiteral("Tree"), QStringLiteral("/Tree"));
    downloadDirectory(QStringLiteral("/Tree"));
    EXPECT_EQ(treeOf(destination()), treeOf(m_local.filePath(QStringLiteral("Tree"))));
}

} // namespace
