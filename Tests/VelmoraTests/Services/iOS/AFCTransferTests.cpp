/*
 * Tests AFCClient's uploadFile, downloadFile and readSampleBytes against a simulated device whose
 * AFC server logs each request and can be made to fail on cue. Each test first places files in a
 * temporary local folder and in the device container. It then runs the transfer through
 * offMainThread and checks the resulting files, the logged requests (operation, path, length), the
 * progress reports and the text of any thrown VelmoraError. Uploads are expected to write a hidden
 * ".velmora-" file and rename it over the target. An upload or download that stops early must
 * leave neither a partial file nor a damaged earlier one. Device-side failures are set through
 * SimulatedAFCFaults, and write counts the simulator cannot produce come through AFCWriteOverride.
 */
#include "AFCWriteOverride.h"
#include "Bridge/VelmoraError.h"
#include "Fixtures/OffMainThread.h"
#include "Fixtures/SimulatedAppDevice.h"
#include "Platform/OperationCancelled.h"
#include "Services/iOS/AFCClient.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <ostream>
#include <pthread.h>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

using Faults = SimulatedAFCFaults;

namespace {

// Equals 1048576, as the thread-named progress events below spell out; every expected request
// length and report in these tests is a multiple or a remainder of it.
constexpr qint64 chunk = AFCClient::chunkSize;
// Two whole chunks and a half.
constexpr qint64 threeChunks = 2'621'440;

// Fills size bytes with letters cycling through 23 values. Since 23 does not divide 1048576, a
// chunk written at the wrong offset or twice gives different bytes, so content comparisons catch
// misplaced chunks and not only wrong lengths.
QByteArray pattern(qint64 size)
{
    // Leaving the bytes uninitialized costs nothing here because the loop writes every index.
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 index = 0; index < size; ++index)
        bytes[index] = char('a' + index % 23);
    return bytes;
}

using Report = std::pair<qint64, qint64>;

// Collects progress reports; the client may call it from its queue thread.
class ProgressRecorder {
public:
    // Returns a ByteProgress that records each (bytes, total) pair and the caller's thread name
    // under the mutex, then calls onReport outside it. That way onReport may request a stop,
    // resize a file or read the recorder without deadlocking. The lambda captures this, so the
    // recorder must outlive every call the client makes to it.
    AFCClient::ByteProgress callback(std::function<void(qint64)> onReport = {})
    {
        return [this, onReport](qint64 bytes, qint64 total) {
            {
                const std::lock_guard lock(m_mutex);
                m_reports.emplace_back(bytes, total);
                // Sixteen bytes hold the 15-character queue name "com.velmora.afc" plus its
                // terminating NUL.
                char name[16] = {};
                pthread_getname_np(pthread_self(), name, sizeof name);
                m_threadNames.emplace_back(name);
            }
            if (onReport)
                onReport(bytes);
        };
    }
    // Returns a copy taken under the lock, so the test can inspect it while the client's thread
    // could still append.
    std::vector<Report> reports() const
    {
        const std::lock_guard lock(m_mutex);
        return m_reports;
    }
    std::vector<std::string> threadNames() const
    {
        const std::lock_guard lock(m_mutex);
        return m_threadNames;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Report> m_reports;
    std::vector<std::string> m_threadNames;
};

// Gives each test a fresh simulated device, an empty temporary local folder and a client connected
// in SetUp. Members are destroyed in reverse order, so m_client goes before the folder and the
// device.
class AFCTransferTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Stops the test before any transfer if the temporary folder could not be made.
        ASSERT_TRUE(m_local.isValid());
        m_client = m_device.connect();
    }

    QString localPath(const QString& name) const { return m_local.filePath(name); }

    // A failed ASSERT only returns from this helper; the test carries on, and a later check then
    // reports the missing or short file.
    void writeLocal(const QString& name, const QByteArray& bytes) const
    {
        QFile file(localPath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // Returns nullopt when the file cannot be opened, so an expected empty file (an empty
    // QByteArray) is told apart from a missing one.
    std::optional<QByteArray> readLocal(const QString& name) const
    {
        QFile file(localPath(name));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return file.readAll();
    }

    // The entries of the local folder, to see that nothing but the expected files was left behind.
    QStringList localEntries() const
    {
        // Hidden entries are included so a leftover dotted temporary file shows up; sorting by
        // name makes list comparisons independent of directory order.
        return QDir(m_local.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    // The same for the top of the container.
    QStringList containerEntries() const
    {
        return QDir(m_device.container->rootPath())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    // Captures by reference, which holds because offMainThread hands back the work's result and
    // its exceptions to the caller, as errorOf and EXPECT_THROW around these helpers require.
    void upload(const QString& name, const QString& remotePath, AFCClient::ByteProgress progress = {},
        std::stop_token stopToken = {})
    {
        offMainThread([&] { m_client->uploadFile(localPath(name), remotePath, progress, stopToken); });
    }

    void download(const QString& remotePath, const QString& name, qint64 fileSize,
        AFCClient::ByteProgress progress = {}, std::stop_token stopToken = {})
    {
        offMainThread(
            [&] { m_client->downloadFile(remotePath, localPath(name), fileSize, progress, stopToken); });
    }

    // Runs work and returns the description of the VelmoraError it throws. If nothing is thrown,
    // the test gets a failure and an empty string, which also fails the caller's comparison; other
    // exception types, such as OperationCancelled, propagate.
    QString errorOf(const std::function<void()>& work)
    {
        try {
            work();
        } catch (const VelmoraError& error) {
            return error.description();
        }
        ADD_FAILURE() << "no VelmoraError was thrown";
        return QString();
    }

    // Lists the length field of each logged request of one operation, in order. For FileWrite and
    // FileRead it is the byte count; for FileOpen it holds the open mode, hence the expected 4 for
    // uploads and 1 for downloads.
    std::vector<qint64> requestLengths(const QString& operation) const
    {
        std::vector<qint64> lengths;
        for (const SimulatedAFCServer::Request& request : m_device.container->requests(operation))
            lengths.push_back(request.length);
        return lengths;
    }

    // Edits the container's fault settings in place through a callback, so each test changes only
    // the fields it needs.
    void setFaults(const std::function<void(Faults&)>& change) { m_device.container->changeFaults(change); }

    SimulatedAppDevice m_device;
    QTemporaryDir m_local;
    std::shared_ptr<AFCClient> m_client;
};

// Uploads

TEST_F(AFCTransferTest, UploadSendsWholeChunksAndReportsAfterEach)
{
    // The 2621440 bytes must go out as writes of 1048576, 1048576 and 524288, with one report
    // after each write whose total is the file size.
    const QByteArray content = pattern(threeChunks);
    writeLocal(QStringLiteral("song.m4a"), content);
    m_device.container->makeFolder(QStringLiteral("/Documents"));
    ProgressRecorder progress;
    upload(QStringLiteral("song.m4a"), QStringLiteral("/Documents/song.m4a"), progress.callback());

    EXPECT_EQ(m_device.container->readFile(QStringLiteral("/Documents/song.m4a")), std::optional(content));
    EXPECT_EQ(requestLengths(QStringLiteral("FileWrite")),
        (std::vector<qint64> { chunk, chunk, threeChunks - 2 * chunk }));
    EXPECT_EQ(progress.reports(),
        (std::vector<Report> {
            { chunk, threeChunks }, { 2 * chunk, threeChunks }, { threeChunks, threeChunks } }));
    // Opened read-write, created or truncated.
    EXPECT_EQ(requestLengths(QStringLiteral("FileOpen")), std::vector<qint64> { 4 });
    // A single close shows the file is opened once for the whole transfer, not once per chunk.
    EXPECT_EQ(m_device.container->requests(QStringLiteral("FileClose")).size(), 1);
}

// The callback logs the caller's thread name and byte count. The expected list shows that every
// report comes from the client's queue thread "com.velmora.afc", in order, and before uploadFile
// or downloadFile returns, since "returned" is appended last by the calling thread.
TEST_F(AFCTransferTest, ProgressArrivesInOrderOnTheClientsQueueBeforeTheCallReturns)
{
    writeLocal(QStringLiteral("a.bin"), pattern(2 * chunk));
    std::vector<std::string> events;
    std::mutex eventsMutex;
    const AFCClient::ByteProgress progress = [&](qint64 bytes, qint64) {
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        const std::lock_guard lock(eventsMutex);
        events.push_back(std::string(name) + " " + std::to_string(bytes));
    };
    offMainThread([&] {
        m_client->uploadFile(localPath(QStringLiteral("a.bin")), QStringLiteral("/a.bin"), progress);
        m_client->downloadFile(
            QStringLiteral("/a.bin"), localPath(QStringLiteral("b.bin")), 2 * chunk, progress);
        const std::lock_guard lock(eventsMutex);
        events.push_back("returned");
    });
    EXPECT_EQ(events,
        (std::vector<std::string> { "com.velmora.afc 1048576", "com.velmora.afc 2097152",
            "com.velmora.afc 1048576", "com.velmora.afc 2097152", "returned" }));
}

// A zero-byte upload still creates the remote file, yet sends no FileWrite and reports nothing, so
// no zero-length write goes out.
TEST_F(AFCTransferTest, AnEmptyFileUploadsInOnePassWithoutReports)
{
    writeLocal(QStringLiteral("empty.txt"), QByteArray());
    ProgressRecorder progress;
    upload(QStringLiteral("empty.txt"), QStringLiteral("/empty.txt"), progress.callback());
    EXPECT_EQ(m_device.container->readFile(QStringLiteral("/empty.txt")), std::optional(QByteArray()));
    EXPECT_TRUE(progress.reports().empty());
    EXPECT_TRUE(m_device.container->requests(QStringLiteral("FileWrite")).isEmpty());
}

// The old remote text is longer than the new one, so getting exactly "new" shows no old bytes
// survive past the new end.
TEST_F(AFCTransferTest, AnUploadReplacesTheRemoteFile)
{
    m_device.container->writeFile(QStringLiteral("/notes.txt"), "an older and longer text");
    writeLocal(QStringLiteral("notes.txt"), "new");
    upload(QStringLiteral("notes.txt"), QStringLiteral("/notes.txt"));
    EXPECT_EQ(m_device.container->readFile(QStringLiteral("/notes.txt")), std::optional<QByteArray>("new"));
}

// The error carries the path and the system's reason. The empty request log shows the local file
// is opened before any AFC request.
TEST_F(AFCTransferTest, AMissingLocalFileFailsBeforeTheDeviceIsAsked)
{
    const QString missing = localPath(QStringLiteral("missing.txt"));
    EXPECT_EQ(errorOf([&] { upload(QStringLiteral("missing.txt"), QStringLiteral("/missing.txt")); }),
        QStringLiteral("File I/O error: Cannot open local file for reading: ") + missing
            + QStringLiteral(" (No such file or directory)"));
    EXPECT_TRUE(m_device.container->requests().isEmpty());
}

// A stop requested in advance ends the upload with OperationCancelled before any AFC request, not
// even an open.
TEST_F(AFCTransferTest, AnUploadCancelledBeforeItStartsTouchesNothing)
{
    writeLocal(QStringLiteral("a.txt"), "a");
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(
        upload(QStringLiteral("a.txt"), QStringLiteral("/a.txt"), {}, stop.get_token()), OperationCancelled);
    EXPECT_TRUE(m_device.container->requests().isEmpty());
}

// The callback stops the transfer at the first report, so exactly one 1048576-byte write is sent.
// The client then closes and removes the remote file, as the last two requests in that order, and
// /big.bin is absent.
TEST_F(AFCTransferTest, AnUploadCancelledInTheMiddleRemovesTheRemoteFile)
{
    writeLocal(QStringLiteral("big.bin"), pattern(threeChunks));
    std::stop_source stop;
    ProgressRecorder progress;
    EXPECT_THROW(upload(QStringLiteral("big.bin"), QStringLiteral("/big.bin"),
                     progress.callback([&](qint64) { stop.request_stop(); }), stop.get_token()),
        OperationCancelled);
    EXPECT_FALSE(m_device.container->exists(QStringLiteral("/big.bin")));
    EXPECT_EQ(requestLengths(QStringLiteral("FileWrite")), std::vector<qint64> { chunk });
    EXPECT_EQ(progress.reports(), (std::vector<Report> { { chunk, threeChunks } }));
    const QList<SimulatedAFCServer::Request> requests = m_device.container->requests();
    ASSERT_GE(requests.size(), 2);
    EXPECT_EQ(requests[requests.size() - 2].operation, QStringLiteral("FileClose"));
    EXPECT_EQ(requests.last().operation, QStringLiteral("RemovePath"));
}

// An upload that fails after its temporary file was opened closes it and removes it, and leaves the
// target as it was: half a file under the target's name would pass for the whole one.
struct FailedUploadCase {
    const char* name;
    std::function<void(Faults&)> fault;
    QString expectedError;
    std::vector<qint64> expectedWrites; // the lengths of the FileWrite requests the device got
    std::vector<Report> expectedReports;
    // Makes gtest print only the case name when it shows a parameter, instead of the struct's raw
    // bytes.
    friend void PrintTo(const FailedUploadCase& testCase, std::ostream* out) { *out << testCase.name; }
};

// Each case in failedUploadCases runs on the base fixture's fresh device and local folder.
class AFCTransferFailedUploadTest : public AFCTransferTest,
                                    public ::testing::WithParamInterface<FailedUploadCase> { };

TEST_P(AFCTransferFailedUploadTest, EndsWithTheDevicesStatusAndRemovesThePartialFile)
{
    // The target /old.bin already exists, so the checks below show that a failed upload keeps its
    // content and leaves no other entry at the container's top.
    writeLocal(QStringLiteral("big.bin"), pattern(threeChunks));
    m_device.container->writeFile(QStringLiteral("/old.bin"), "the file that was there");
    setFaults(GetParam().fault);
    ProgressRecorder progress;
    EXPECT_EQ(
        errorOf([&] { upload(QStringLiteral("big.bin"), QStringLiteral("/old.bin"), progress.callback()); }),
        GetParam().expectedError);
    EXPECT_EQ(containerEntries(), QStringList { QStringLiteral("old.bin") });
    EXPECT_EQ(m_device.container->readFile(QStringLiteral("/old.bin")),
        std::optional<QByteArray>("the file that was there"));
    EXPECT_EQ(requestLengths(QStringLiteral("FileWrite")), GetParam().expectedWrites);
    // The refused chunk is not reported.
    EXPECT_EQ(progress.reports(), GetParam().expectedReports);
    const QList<SimulatedAFCServer::Request> requests = m_device.container->requests();
    ASSERT_GE(requests.size(), 2);
    EXPECT_EQ(requests[requests.size() - 2].operation, QStringLiteral("FileClose"));
    EXPECT_EQ(requests.last().operation, QStringLiteral("RemovePath"));
    // The removed path is the one that was opened, the hidden temporary file, which shows the
    // writes never went to /old.bin itself.
    EXPECT_EQ(requests.last().path, m_device.container->requests(QStringLiteral("FileOpen")).value(0).path);
    EXPECT_TRUE(requests.last().path.startsWith(QStringLiteral("/.velmora-")));
}

// The pair's first value matches the starting offset of the refused write: 0 refuses the first
// write, 1048576 the second and 2097152 the third. The writes sent and the reports made stop
// there.
const FailedUploadCase failedUploadCases[] = {
    // The device keeps what fits of the second chunk and answers noSpaceLeft.
    { "DeviceRunsOutOfSpace", [](Faults& faults) { faults.writeCapacity = chunk + chunk / 2; },
        QStringLiteral("AFC Error: noSpaceLeft (code 18)"), { chunk, chunk }, { { chunk, threeChunks } } },
    { "FirstWriteRefused",
        [](Faults& faults) {
            // Keyed on "/" rather than /old.bin, since the writes go to a hidden temporary file
            // under / whose name is only known when the upload runs.
            faults.writeFailures[QStringLiteral("/")] = { 0, Faults::ioError };
        },
        QStringLiteral("AFC Error: ioError (code 20)"), { chunk }, {} },
    { "LastWriteRefused",
        [](Faults& faults) {
            // The third write begins at 2097152, so the first two chunks are reported before it
            // fails.
            faults.writeFailures[QStringLiteral("/")] = { 2 * chunk, Faults::permissionDenied };
        },
        QStringLiteral("AFC Error: permDenied (code 10)"), { chunk, chunk, threeChunks - 2 * chunk },
        { { chunk, threeChunks }, { 2 * chunk, threeChunks } } },
    { "StatusWithoutCaseIsUnknown",
        [](Faults& faults) {
            // Status 25 has no named case, so it comes back as unknownError with code 1 rather
            // than as 25.
            faults.writeFailures[QStringLiteral("/")] = { chunk, 25 };
        },
        QStringLiteral("AFC Error: unknownError (code 1)"), { chunk, chunk }, { { chunk, threeChunks } } },
};

// Names each instantiated test after its case's name field, which holds only letters and so is a
// valid gtest name.
INSTANTIATE_TEST_SUITE_P(Faults, AFCTransferFailedUploadTest, ::testing::ValuesIn(failedUploadCases),
    [](const ::testing::TestParamInfo<FailedUploadCase>& info) { return std::string(info.param.name); });

// What afc_file_write reports when a socket fails halfway through a request: the simulated device cannot
// bring it about through the real library, so the library's answer is stood in for.
struct ShortWriteCase {
    const char* name;
    // Answers the first write of the upload; later ones go to the device unchanged.
    AFCWriteOverride::Answer firstWrite;
    std::optional<QString> expectedError; // absent: the upload succeeds
    std::vector<qint64> expectedWrites;
    friend void PrintTo(const ShortWriteCase& testCase, std::ostream* out) { *out << testCase.name; }
};

class AFCTransferShortWriteTest : public AFCTransferTest,
                                  public ::testing::WithParamInterface<ShortWriteCase> { };

TEST_P(AFCTransferShortWriteTest, TheRestOfAChunkIsWrittenAndAWriteThatTakesNothingFails)
{
    const QByteArray content = pattern(threeChunks);
    writeLocal(QStringLiteral("big.bin"), content);
    std::atomic<int> writes = 0;
    // Routes the client's afc_file_write calls through this lambda. The counter is atomic because
    // the calls may come from the client's queue thread. writes++ == 0 holds for the first call
    // only.
    const AFCWriteOverride override(
        [&](afc_client_t afc, uint64_t handle, const char* data, uint32_t length, uint32_t* written) {
            if (writes++ == 0)
                return GetParam().firstWrite(afc, handle, data, length, written);
            return AFCWriteOverride::libraryWrite(afc, handle, data, length, written);
        });
    ProgressRecorder progress;
    const auto run
        = [&] { upload(QStringLiteral("big.bin"), QStringLiteral("/big.bin"), progress.callback()); };
    // A failing case must leave no remote file and no report, and must end with the removal of the
    // temporary file.
    if (GetParam().expectedError) {
        EXPECT_EQ(errorOf(run), *GetParam().expectedError);
        EXPECT_FALSE(m_device.container->exists(QStringLiteral("/big.bin")));
        EXPECT_TRUE(progress.reports().empty());
        EXPECT_EQ(m_device.container->requests().last().operation, QStringLiteral("RemovePath"));
    } else {
        run();
        EXPECT_EQ(m_device.container->readFile(QStringLiteral("/big.bin")), std::optional(content));
        // One report per chunk, however many writes it took.
        EXPECT_EQ(progress.reports(),
            (std::vector<Report> {
                { chunk, threeChunks }, { 2 * chunk, threeChunks }, { threeChunks, threeChunks } }));
    }
    // These are the lengths the device actually got. A case whose answer never calls libraryWrite
    // adds no FileWrite, hence the empty lists for the failing cases.
    EXPECT_EQ(requestLengths(QStringLiteral("FileWrite")), GetParam().expectedWrites);
}

const ShortWriteCase shortWriteCases[] = {
    { "HalfTakenThenTheRest",
        [](afc_client_t afc, uint64_t handle, const char* data, uint32_t length, uint32_t* written) {
            // Passes half of the first 1048576-byte chunk to the device, so 524288 is reported
            // written. The client must then send the remaining 524288 before the next chunk, which
            // gives the four expected writes.
            return AFCWriteOverride::libraryWrite(afc, handle, data, length / 2, written);
        },
        std::nullopt, { chunk / 2, chunk / 2, chunk, threeChunks - 2 * chunk } },
    { "NothingTaken",
        [](afc_client_t, uint64_t, const char*, uint32_t, uint32_t* written) {
            *written = 0;
            // A success that took nothing is treated as failure: writeError with code 5, and no
            // bytes reach the device.
            return AFC_E_SUCCESS;
        },
        QStringLiteral("AFC Error: writeError (code 5)"), {} },
    // The library's count of a request whose header did not go out whole: less than nothing, wrapped.
    { "MoreThanAsked",
        [](afc_client_t, uint64_t, const char*, uint32_t, uint32_t* written) {
            *written = uint32_t(-48);
            // uint32_t(-48) is 4294967248, far above the 1048576 asked for, so the upload ends
            // with writeError instead of advancing by that count.
            return AFC_E_SUCCESS;
        },
        QStringLiteral("AFC Error: writeError (code 5)"), {} },
};

INSTANTIATE_TEST_SUITE_P(Counts, AFCTransferShortWriteTest, ::testing::ValuesIn(shortWriteCases),
    [](const ::testing::TestParamInfo<ShortWriteCase>& info) { return std::string(info.param.name); });

// The callback shrinks the local file to 1048576 bytes during the first report, so the next read
// hits end of file before the announced 2621440 bytes. The client reports the change, removes the
// remote file and sends no second write.
TEST_F(AFCTransferTest, ALocalFileThatShrinksOnTheWayFailsAndIsRemovedFromTheDevice)
{
    writeLocal(QStringLiteral("big.bin"), pattern(threeChunks));
    ProgressRecorder progress;
    // Cut short after the first chunk went: the next read finds the end of the file.
    const AFCClient::ByteProgress callback
        = progress.callback([&](qint64) { QFile::resize(localPath(QStringLiteral("big.bin")), chunk); });
    EXPECT_EQ(errorOf([&] { upload(QStringLiteral("big.bin"), QStringLiteral("/big.bin"), callback); }),
        QStringLiteral("File I/O error: The file changed while it was being sent: ") + localPath("big.bin"));
    EXPECT_FALSE(m_device.container->exists(QStringLiteral("/big.bin")));
    EXPECT_EQ(requestLengths(QStringLiteral("FileWrite")), std::vector<qint64> { chunk });
}

// The partial file cannot be removed from a device that is gone; the upload reports the lost connection
// rather than a write error. What is left is the hidden temporary file: the target keeps what it held.
TEST_F(AFCTransferTest, ADeviceThatVanishesDuringAnUploadEndsItWithTheLostConnection)
{
    writeLocal(QStringLiteral("big.bin"), pattern(threeChunks));
    m_device.container->writeFile(QStringLiteral("/big.bin"), "the earlier version");
    // The first write gets through; the device detaches during the second, which is why two writes
    // are logged and muxError, code 30, is what the caller sees.
    setFaults([](Faults& faults) { faults.vanishAfterBytes = chunk; });
    EXPECT_EQ(errorOf([&] { upload(QStringLiteral("big.bin"), QStringLiteral("/big.bin")); }),
        QStringLiteral("AFC Error: muxError (code 30)"));
    EXPECT_FALSE(m_device.simulator.isAttached(SimulatedAppDevice::udid));
    EXPECT_EQ(requestLengths(QStringLiteral("FileWrite")), (std::vector<qint64> { chunk, chunk }));
    EXPECT_EQ(m_device.container->readFile(QStringLiteral("/big.bin")),
        std::optional<QByteArray>("the earlier version"));
    // Two entries sorted by name: the hidden file comes first because '.' sorts before 'b'.
    const QStringList entries = containerEntries();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_TRUE(entries[0].startsWith(QStringLiteral(".velmora-"))) << entries[0].toStdString();
    EXPECT_EQ(entries[1], QStringLiteral("big.bin"));
}

// Expects a single open of a hidden name in the target's own folder, and one RenamePath from it to
// the target with length 0; afterwards the folder holds only a.txt.
TEST_F(AFCTransferTest, AnUploadIsWrittenUnderAHiddenNameAndRenamedIntoPlace)
{
    writeLocal(QStringLiteral("a.txt"), "alpha");
    m_device.container->makeFolder(QStringLiteral("/Documents"));
    upload(QStringLiteral("a.txt"), QStringLiteral("/Documents/a.txt"));
    EXPECT_EQ(
        m_device.container->readFile(QStringLiteral("/Documents/a.txt")), std::optional<QByteArray>("alpha"));
    const QList<SimulatedAFCServer::Request> opened
        = m_device.container->requests(QStringLiteral("FileOpen"));
    ASSERT_EQ(opened.size(), 1);
    const QString temporary = opened[0].path;
    EXPECT_TRUE(temporary.startsWith(QStringLiteral("/Documents/.velmora-"))) << temporary.toStdString();
    // The characters after the prefix vary between runs, so only their count, eight, is checked.
    EXPECT_EQ(temporary.size(), QStringLiteral("/Documents/.velmora-XXXXXXXX").size());
    EXPECT_EQ(m_device.container->requests(QStringLiteral("RenamePath")),
        (QList<SimulatedAFCServer::Request> {
            { QStringLiteral("RenamePath"), temporary, 0, QStringLiteral("/Documents/a.txt") } }));
    EXPECT_EQ(QDir(m_device.container->localPath(QStringLiteral("/Documents")))
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList { QStringLiteral("a.txt") });
}

struct OpenFailureCase {
    const char* name;
    quint64 status;
    QString expected;
    friend void PrintTo(const OpenFailureCase& testCase, std::ostream* out) { *out << testCase.name; }
};

class AFCTransferOpenFailureTest : public AFCTransferTest,
                                   public ::testing::WithParamInterface<OpenFailureCase> { };

TEST_P(AFCTransferOpenFailureTest, ARefusedRemoteOpenReportsItsCode)
{
    writeLocal(QStringLiteral("a.txt"), "a");
    m_device.container->writeFile(QStringLiteral("/b.txt"), "b");
    setFaults([](Faults& faults) {
        // GetParam is static in gtest's WithParamInterface, so the captureless lambda can call it.
        faults.pathStatuses[QStringLiteral("/a.txt")] = GetParam().status;
        faults.pathStatuses[QStringLiteral("/b.txt")] = GetParam().status;
    });
    EXPECT_EQ(
        errorOf([&] { upload(QStringLiteral("a.txt"), QStringLiteral("/a.txt")); }), GetParam().expected);
    // The download expects 1 byte; the refused open ends it before any local file is made.
    EXPECT_EQ(errorOf([&] { download(QStringLiteral("/b.txt"), QStringLiteral("b.txt"), 1); }),
        GetParam().expected);
    EXPECT_EQ(
        errorOf([&] { offMainThread([&] { m_client->readSampleBytes(QStringLiteral("/b.txt"), 4096); }); }),
        GetParam().expected);
    EXPECT_EQ(localEntries(), QStringList { QStringLiteral("a.txt") });
}

const OpenFailureCase openFailureCases[] = {
    { "PermissionDenied", Faults::permissionDenied, QStringLiteral("AFC Error: permDenied (code 10)") },
    { "CodeWithoutCaseIsUnknown", 25, QStringLiteral("AFC Error: unknownError (code 1)") },
};

INSTANTIATE_TEST_SUITE_P(Statuses, AFCTransferOpenFailureTest, ::testing::ValuesIn(openFailureCases),
    [](const ::testing::TestParamInfo<OpenFailureCase>& info) { return std::string(info.param.name); });

// Downloads

TEST_F(AFCTransferTest, DownloadReadsWholeChunksUntilAnEmptyRead)
{
    // Reads always ask for a whole chunk. Three reads return 1048576, 1048576 and 524288 bytes,
    // and a fourth returns nothing, which marks the end, so four reads are logged but only three
    // reports are made. The open mode is 1, read-only, and no temporary file remains beside
    // movie.mov.
    const QByteArray content = pattern(threeChunks);
    m_device.container->writeFile(QStringLiteral("/Documents/movie.mov"), content);
    ProgressRecorder progress;
    download(QStringLiteral("/Documents/movie.mov"), QStringLiteral("movie.mov"), threeChunks,
        progress.callback());

    EXPECT_EQ(readLocal(QStringLiteral("movie.mov")), std::optional(content));
    EXPECT_EQ(progress.reports(),
        (std::vector<Report> {
            { chunk, threeChunks }, { 2 * chunk, threeChunks }, { threeChunks, threeChunks } }));
    EXPECT_EQ(
        requestLengths(QStringLiteral("FileRead")), (std::vector<qint64> { chunk, chunk, chunk, chunk }));
    EXPECT_EQ(requestLengths(QStringLiteral("FileOpen")), std::vector<qint64> { 1 });
    EXPECT_EQ(localEntries(), QStringList { QStringLiteral("movie.mov") });
}

struct DownloadSizeCase {
    const char* name;
    qint64 fileSize; // what the caller expects
    std::vector<Report> expected;
    friend void PrintTo(const DownloadSizeCase& testCase, std::ostream* out) { *out << testCase.name; }
};

class AFCTransferDownloadSizeTest : public AFCTransferTest,
                                    public ::testing::WithParamInterface<DownloadSizeCase> { };

// Only the reported totals differ between cases; the local content must match in each.
TEST_P(AFCTransferDownloadSizeTest, TheReportedTotalIsNeverBelowTheBytesReceived)
{
    const QByteArray content = pattern(threeChunks);
    m_device.container->writeFile(QStringLiteral("/a.bin"), content);
    ProgressRecorder progress;
    download(QStringLiteral("/a.bin"), QStringLiteral("a.bin"), GetParam().fileSize, progress.callback());
    EXPECT_EQ(readLocal(QStringLiteral("a.bin")), std::optional(content));
    EXPECT_EQ(progress.reports(), GetParam().expected);
}

// The reported total is the larger of the expected size and the bytes received so far. With chunk
// + 1 expected, the reports are (1048576, 1048577), then (2097152, 2097152). An expected size
// above the real length stays the total to the end, as the 4 * chunk case shows.
const DownloadSizeCase downloadSizeCases[] = {
    { "UnknownSize", 0, { { chunk, chunk }, { 2 * chunk, 2 * chunk }, { threeChunks, threeChunks } } },
    { "LongerThanExpected", chunk + 1,
        { { chunk, chunk + 1 }, { 2 * chunk, 2 * chunk }, { threeChunks, threeChunks } } },
    { "ShorterThanExpected", 4 * chunk,
        { { chunk, 4 * chunk }, { 2 * chunk, 4 * chunk }, { threeChunks, 4 * chunk } } },
};

INSTANTIATE_TEST_SUITE_P(Sizes, AFCTransferDownloadSizeTest, ::testing::ValuesIn(downloadSizeCases),
    [](const ::testing::TestParamInfo<DownloadSizeCase>& info) { return std::string(info.param.name); });

// x/y does not exist yet and is created. The second download replaces a longer local file with
// exactly five bytes, leaving only b.txt and x and no temporary file.
TEST_F(AFCTransferTest, ADownloadMakesTheMissingFoldersAndReplacesAnExistingFile)
{
    m_device.container->writeFile(QStringLiteral("/a.txt"), "fresh");
    download(QStringLiteral("/a.txt"), QStringLiteral("x/y/a.txt"), 5);
    EXPECT_EQ(readLocal(QStringLiteral("x/y/a.txt")), std::optional<QByteArray>("fresh"));

    writeLocal(QStringLiteral("b.txt"), "an old and longer text");
    download(QStringLiteral("/a.txt"), QStringLiteral("b.txt"), 5);
    EXPECT_EQ(readLocal(QStringLiteral("b.txt")), std::optional<QByteArray>("fresh"));
    EXPECT_EQ(localEntries(), (QStringList { QStringLiteral("b.txt"), QStringLiteral("x") }));
}

// The temporary file beside the destination has a short name of its own, so names up to the file
// system's limit of 255 bytes download too.
TEST_F(AFCTransferTest, NamesUpToTheLengthLimitDownload)
{
    for (const int length : { 249, 255 }) {
        // length - 4 letters plus ".txt" makes names of exactly 249 and 255 single-byte
        // characters.
        const QString name = QString(length - 4, QLatin1Char('n')) + QStringLiteral(".txt");
        SCOPED_TRACE(length);
        m_device.container->writeFile(QLatin1Char('/') + name, "long");
        download(QLatin1Char('/') + name, name, 4);
        EXPECT_EQ(readLocal(name), std::optional<QByteArray>("long"));
        EXPECT_EQ(localEntries(), QStringList { name });
        // Removed at the end of each pass so the next pass's entry list holds only its own name.
        QFile::remove(localPath(name));
    }
}

// An expected size of 0 and an empty remote file still give a local file that exists but is empty,
// and no report.
TEST_F(AFCTransferTest, AnEmptyRemoteFileDownloadsWithoutReports)
{
    m_device.container->writeFile(QStringLiteral("/empty"), QByteArray());
    ProgressRecorder progress;
    download(QStringLiteral("/empty"), QStringLiteral("empty"), 0, progress.callback());
    EXPECT_EQ(readLocal(QStringLiteral("empty")), std::optional(QByteArray()));
    EXPECT_TRUE(progress.reports().empty());
}

// objectNotFound is code 8. The empty folder shows "new" is not created, so local folders are made
// only once the remote file opens.
TEST_F(AFCTransferTest, AMissingRemoteFileCreatesNothingHere)
{
    EXPECT_EQ(errorOf([&] { download(QStringLiteral("/absent.txt"), QStringLiteral("new/absent.txt"), 1); }),
        QStringLiteral("AFC Error: objectNotFound (code 8)"));
    EXPECT_TRUE(localEntries().isEmpty());
}

// As with the upload, a stop requested in advance sends no AFC request and creates no local entry.
TEST_F(AFCTransferTest, ADownloadCancelledBeforeItStartsTouchesNothing)
{
    m_device.container->writeFile(QStringLiteral("/a.txt"), "a");
    std::stop_source stop;
    stop.request_stop();
    EXPECT_THROW(download(QStringLiteral("/a.txt"), QStringLiteral("a.txt"), 1, {}, stop.get_token()),
        OperationCancelled);
    EXPECT_TRUE(m_device.container->requests().isEmpty());
    EXPECT_TRUE(localEntries().isEmpty());
}

// A download that does not complete never leaves a partial file and never costs the file that was there.
struct InterruptedDownloadCase {
    const char* name;
    std::function<void(Faults&)> fault;
    bool cancelAfterFirstChunk;
    std::optional<QString> expectedError; // absent: cancelled
    friend void PrintTo(const InterruptedDownloadCase& testCase, std::ostream* out) { *out << testCase.name; }
};

class AFCTransferInterruptedDownloadTest : public AFCTransferTest,
                                           public ::testing::WithParamInterface<InterruptedDownloadCase> { };

// Each case runs twice: once to a new local file and once over one holding "the old contents".
// After the interruption the old file must be unchanged and nothing else may be present.
TEST_P(AFCTransferInterruptedDownloadTest, LeavesNoPartialFileAndKeepsTheOldOne)
{
    m_device.container->writeFile(QStringLiteral("/big.bin"), pattern(threeChunks));
    if (GetParam().fault)
        setFaults(GetParam().fault);
    for (const bool replacing : { false, true }) {
        SCOPED_TRACE(replacing ? "over an existing file" : "to a new file");
        // The DeviceVanishes case leaves the device detached after the first pass, so it is
        // attached again and a new client connected; both passes expect the same error.
        if (!m_device.simulator.isAttached(SimulatedAppDevice::udid)) {
            // Plugged in again after vanishing; the client of the old connection is of no more use.
            m_device.simulator.attach(SimulatedDeviceProfile::withUdid(SimulatedAppDevice::udid));
            m_client = m_device.connect();
        }
        if (replacing)
            writeLocal(QStringLiteral("big.bin"), "the old contents");
        // A new stop_source for each pass, so a stop from the first pass cannot cancel the second
        // before it starts.
        std::stop_source stop;
        ProgressRecorder progress;
        const AFCClient::ByteProgress callback = progress.callback([&](qint64) {
            if (GetParam().cancelAfterFirstChunk)
                stop.request_stop();
        });
        const auto run = [&] {
            download(QStringLiteral("/big.bin"), QStringLiteral("big.bin"), threeChunks, callback,
                stop.get_token());
        };
        if (GetParam().expectedError)
            EXPECT_EQ(errorOf(run), *GetParam().expectedError);
        else
            EXPECT_THROW(run(), OperationCancelled);
        if (replacing) {
            EXPECT_EQ(readLocal(QStringLiteral("big.bin")), std::optional<QByteArray>("the old contents"));
            EXPECT_EQ(localEntries(), QStringList { QStringLiteral("big.bin") });
        } else {
            EXPECT_TRUE(localEntries().isEmpty());
        }
    }
}

const InterruptedDownloadCase interruptedDownloadCases[] = {
    { "CancelledAfterTheFirstChunk", {}, true, std::nullopt },
    { "DeviceReadFails",
        [](Faults& faults) {
            // Fails the read at offset 1048576, the second read, after one chunk has arrived.
            faults.readFailures[QStringLiteral("/big.bin")] = { chunk, Faults::ioError };
        },
        false, QStringLiteral("AFC Error: ioError (code 20)") },
    { "DeviceReadFailsWithACodeWithoutCase",
        [](Faults& faults) {
            // For download reads, status 25 becomes readError with code 4, not unknownError as for
            // opens, writes and sample reads.
            faults.readFailures[QStringLiteral("/big.bin")] = { 0, 25 };
        },
        false, QStringLiteral("AFC Error: readError (code 4)") },
    { "DeviceVanishes", [](Faults& faults) { faults.vanishAfterBytes = chunk; }, false,
        QStringLiteral("AFC Error: muxError (code 30)") },
};

INSTANTIATE_TEST_SUITE_P(Interruptions, AFCTransferInterruptedDownloadTest,
    ::testing::ValuesIn(interruptedDownloadCases),
    [](const ::testing::TestParamInfo<InterruptedDownloadCase>& info) {
        return std::string(info.param.name);
    });

// A cancelled download ends with closing the remote file as its last request, and unlike a
// cancelled upload it removes nothing on the device.
TEST_F(AFCTransferTest, ACancelledDownloadClosesTheRemoteFile)
{
    m_device.container->writeFile(QStringLiteral("/big.bin"), pattern(threeChunks));
    std::stop_source stop;
    ProgressRecorder progress;
    EXPECT_THROW(download(QStringLiteral("/big.bin"), QStringLiteral("big.bin"), threeChunks,
                     progress.callback([&](qint64) { stop.request_stop(); }), stop.get_token()),
        OperationCancelled);
    EXPECT_EQ(progress.reports(), (std::vector<Report> { { chunk, threeChunks } }));
    EXPECT_EQ(m_device.container->requests().last().operation, QStringLiteral("FileClose"));
    EXPECT_TRUE(m_device.container->exists(QStringLiteral("/big.bin")));
}

// A regular file named blocker stands where the folder should be, so the local open fails with the
// system's "Not a directory" reason. FileClose as the last request shows the remote file was
// already open and is closed on this failure.
TEST_F(AFCTransferTest, ADestinationThatCannotBeWrittenFailsAndClosesTheRemoteFile)
{
    m_device.container->writeFile(QStringLiteral("/a.txt"), "a");
    // A file where the destination's folder should be: neither the folder nor the file can be made.
    writeLocal(QStringLiteral("blocker"), "x");
    const QString destination = localPath(QStringLiteral("blocker/a.txt"));
    EXPECT_EQ(errorOf([&] { download(QStringLiteral("/a.txt"), QStringLiteral("blocker/a.txt"), 1); }),
        QStringLiteral("File I/O error: Cannot open local file for writing: ") + destination
            + QStringLiteral(" (Not a directory)"));
    EXPECT_EQ(m_device.container->requests().last().operation, QStringLiteral("FileClose"));
    EXPECT_EQ(localEntries(), QStringList { QStringLiteral("blocker") });
}

// Sample reads

struct SampleCase {
    const char* name;
    qint64 fileSize;
    quint32 maxBytes;
    qint64 expectedSize;
    friend void PrintTo(const SampleCase& testCase, std::ostream* out) { *out << testCase.name; }
};

class AFCTransferSampleTest : public AFCTransferTest, public ::testing::WithParamInterface<SampleCase> { };

// Exactly one FileRead of maxBytes is sent whatever the file size. The sample is the first
// min(fileSize, maxBytes) bytes, and FileClose ends the log.
TEST_P(AFCTransferSampleTest, ReturnsTheFirstBytesFromOneRead)
{
    const QByteArray content = pattern(GetParam().fileSize);
    m_device.container->writeFile(QStringLiteral("/sample.bin"), content);
    const QByteArray sample = offMainThread(
        [&] { return m_client->readSampleBytes(QStringLiteral("/sample.bin"), GetParam().maxBytes); });
    EXPECT_EQ(sample, content.left(GetParam().expectedSize));
    EXPECT_EQ(
        requestLengths(QStringLiteral("FileRead")), std::vector<qint64> { qint64(GetParam().maxBytes) });
    EXPECT_EQ(m_device.container->requests().last().operation, QStringLiteral("FileClose"));
}

// LongFile yields 4096 of its 10000 bytes; NothingAsked still sends a zero-length read and returns
// an empty array.
const SampleCase sampleCases[] = {
    { "ShortFile", 100, 4096, 100 },
    { "EmptyFile", 0, 4096, 0 },
    { "LongFile", 10'000, 4096, 4096 },
    { "NothingAsked", 100, 0, 0 },
};

INSTANTIATE_TEST_SUITE_P(Samples, AFCTransferSampleTest, ::testing::ValuesIn(sampleCases),
    [](const ::testing::TestParamInfo<SampleCase>& info) { return std::string(info.param.name); });

// For sample reads, status 25 maps to unknownError, while a download read maps it to readError. A
// path that does not exist gives objectNotFound.
TEST_F(AFCTransferTest, AFailedSampleReadReportsItsCode)
{
    m_device.container->writeFile(QStringLiteral("/a.bin"), pattern(100));
    m_device.container->writeFile(QStringLiteral("/b.bin"), pattern(100));
    setFaults([](Faults& faults) {
        faults.readFailures[QStringLiteral("/a.bin")] = { 0, Faults::ioError };
        faults.readFailures[QStringLiteral("/b.bin")] = { 0, 25 };
    });
    EXPECT_EQ(
        errorOf([&] { offMainThread([&] { m_client->readSampleBytes(QStringLiteral("/a.bin"), 4096); }); }),
        QStringLiteral("AFC Error: ioError (code 20)"));
    EXPECT_EQ(
        errorOf([&] { offMainThread([&] { m_client->readSampleBytes(QStringLiteral("/b.bin"), 4096); }); }),
        QStringLiteral("AFC Error: unknownError (code 1)"));
    EXPECT_EQ(
        errorOf([&] { offMainThread([&] { m_client->readSampleBytes(QStringLiteral("/c.bin"), 4096); }); }),
        QStringLiteral("AFC Error: objectNotFound (code 8)"));
}

} // namespace
