#include "../../Support/ProcessMemory.h"

#include "Bridge/CTypes.h"
#include "Fixtures/SimulatedAppDevice.h"
#include "Services/iOS/AFCClient.h"
#include "Services/iOS/LockdownSession.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

// File transfers through the real libimobiledevice against the simulated device, which serves its
// container from a temporary folder over a local socket: the figures measure the client's own cost
// (1 MiB chunks, one request per chunk, progress after each), far above what a phone on USB allows.
//
// Beside each transfer through AFCClient runs a plain loop of the same library calls with the same chunk
// size, on an AFC connection of its own to the same simulated device, reading or writing the local file
// with bare system calls: what the client adds is the difference. The *VersusPlainLoop benchmarks run
// both in turns within one iteration and report each one's MB/s and their ratio (client / plain loop).
// Every run writes a new file (the one of the run before is removed, untimed) after the page cache
// was written out, so that the runs differ only in how they move the bytes.
//
// peak_growth_MiB is how far the process's peak resident memory rose above what it held when the
// benchmark started (the peak is reset first): a transfer that held a whole file would show 256 here.

namespace {

constexpr qint64 fileSize = 256 * 1024 * 1024;
constexpr qint64 chunkSize = AFCClient::chunkSize;
constexpr int folderEntries = 10'000;

const QString remoteSource = QStringLiteral("/Documents/large.bin");
const QString manyFolder = QStringLiteral("/Documents/Many");

// Writes size bytes of a repeating pattern to path a chunk at a time, so that the setting itself
// never holds a whole file either.
void writePatternFile(const QString& path, qint64 size)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot create " + path.toStdString());
    QByteArray piece(chunkSize, Qt::Uninitialized);
    for (qint64 offset = 0; offset < size; offset += chunkSize) {
        for (qint64 index = 0; index < chunkSize; ++index)
            piece[index] = char((offset + index) * 31 % 251);
        const qint64 length = std::min(chunkSize, size - offset);
        if (file.write(piece.constData(), length) != length)
            throw std::runtime_error("cannot write " + path.toStdString());
    }
}

// An AFC connection to the app's container made with the library alone, as any program would.
struct PlainAFCConnection {
    explicit PlainAFCConnection(LockdownSession& session)
    {
        const ServiceDescriptorPtr descriptor
            = session.startService(QString::fromLatin1(AFCClient::houseArrestService));
        house_arrest_client_t rawHouseArrest = nullptr;
        if (house_arrest_client_new(session.device(), descriptor.get(), &rawHouseArrest)
            != HOUSE_ARREST_E_SUCCESS)
            throw std::runtime_error("house_arrest_client_new failed");
        houseArrest.reset(rawHouseArrest);
        if (house_arrest_send_command(
                houseArrest.get(), "VendDocuments", SimulatedAppDevice::bundleId.toUtf8().constData())
            != HOUSE_ARREST_E_SUCCESS)
            throw std::runtime_error("VendDocuments failed");
        plist_t rawResult = nullptr;
        house_arrest_get_result(houseArrest.get(), &rawResult);
        const PlistPtr result(rawResult);
        afc_client_t rawAfc = nullptr;
        if (afc_client_new_from_house_arrest_client(houseArrest.get(), &rawAfc) != AFC_E_SUCCESS)
            throw std::runtime_error("afc_client_new_from_house_arrest_client failed");
        afc.reset(rawAfc);
    }

    // Declared in the order of freeing backwards: AFC first, then house_arrest.
    HouseArrestClientPtr houseArrest;
    AFCClientPtr afc;
};

// One device, both connections and the files, shared by every benchmark of the run; the temporary
// folders (here and the container's) go when the program ends.
struct TransferSetting {
    TransferSetting()
    {
        if (!folder.isValid())
            throw std::runtime_error("cannot create a temporary folder");
        writePatternFile(device.container->localPath(remoteSource), fileSize);
        writePatternFile(localSource(), fileSize);
        for (int index = 0; index < folderEntries; ++index)
            device.container->writeFile(manyFolder + QStringLiteral("/item-%1.txt").arg(index), "x");
        LockdownSession session(SimulatedAppDevice::udid, [](std::chrono::milliseconds) {});
        client = std::make_shared<AFCClient>(session, SimulatedAppDevice::bundleId);
        plain = std::make_unique<PlainAFCConnection>(session);
    }

    QString localSource() const { return folder.filePath(QStringLiteral("large.bin")); }
    QString localPath(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }

    SimulatedAppDevice device;
    QTemporaryDir folder { QDir::tempPath() + QStringLiteral("/VelmoraAFCBenchmark-XXXXXX") };
    std::shared_ptr<AFCClient> client;
    std::unique_ptr<PlainAFCConnection> plain;
};

TransferSetting& setting()
{
    static TransferSetting instance;
    return instance;
}

// The plain loops: the library's calls and bare system calls, nothing else.

void plainUpload(afc_client_t afc, const QString& localPath, const QString& remotePath)
{
    const int descriptor = ::open(QFile::encodeName(localPath).constData(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        throw std::runtime_error("cannot open the local file");
    uint64_t handle = 0;
    if (afc_file_open(afc, remotePath.toUtf8().constData(), AFC_FOPEN_WR, &handle) != AFC_E_SUCCESS) {
        ::close(descriptor);
        throw std::runtime_error("afc_file_open failed");
    }
    std::vector<char> buffer(chunkSize);
    bool failed = false;
    for (;;) {
        const ssize_t count = ::read(descriptor, buffer.data(), buffer.size());
        if (count <= 0) {
            failed = count < 0;
            break;
        }
        uint32_t written = 0;
        if (afc_file_write(afc, handle, buffer.data(), uint32_t(count), &written) != AFC_E_SUCCESS
            || written != uint32_t(count)) {
            failed = true;
            break;
        }
    }
    afc_file_close(afc, handle);
    ::close(descriptor);
    if (failed)
        throw std::runtime_error("the plain upload failed");
}

void plainDownload(afc_client_t afc, const QString& remotePath, const QString& localPath)
{
    uint64_t handle = 0;
    if (afc_file_open(afc, remotePath.toUtf8().constData(), AFC_FOPEN_RDONLY, &handle) != AFC_E_SUCCESS)
        throw std::runtime_error("afc_file_open failed");
    const int descriptor
        = ::open(QFile::encodeName(localPath).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0) {
        afc_file_close(afc, handle);
        throw std::runtime_error("cannot create the local file");
    }
    std::vector<char> buffer(chunkSize);
    bool failed = false;
    for (;;) {
        uint32_t count = 0;
        if (afc_file_read(afc, handle, buffer.data(), uint32_t(chunkSize), &count) != AFC_E_SUCCESS) {
            failed = true;
            break;
        }
        if (count == 0)
            break;
        if (::write(descriptor, buffer.data(), count) != ssize_t(count)) {
            failed = true;
            break;
        }
    }
    ::close(descriptor);
    afc_file_close(afc, handle);
    if (failed)
        throw std::runtime_error("the plain download failed");
}

// One way of moving the file, and the file it makes (a local path, or the container's folder for a
// remote one), which goes before each run.
struct Transfer {
    void (*run)(TransferSetting& shared);
    QString (*output)(const TransferSetting& shared);
};

// The progress callback of the client's transfers: counting is all the work it does.
qint64 progressReports = 0;

void reportProgress(qint64, qint64)
{
    ++progressReports;
}

const Transfer uploadByClient {
    [](TransferSetting& shared) {
        shared.client->uploadFile(
            shared.localSource(), QStringLiteral("/Documents/by-client.bin"), reportProgress);
    },
    [](const TransferSetting& shared) {
        return shared.device.container->localPath(QStringLiteral("/Documents/by-client.bin"));
    },
};

const Transfer uploadByPlainLoop {
    [](TransferSetting& shared) {
        plainUpload(shared.plain->afc.get(), shared.localSource(), QStringLiteral("/Documents/plain.bin"));
    },
    [](const TransferSetting& shared) {
        return shared.device.container->localPath(QStringLiteral("/Documents/plain.bin"));
    },
};

const Transfer downloadByClient {
    [](TransferSetting& shared) {
        shared.client->downloadFile(
            remoteSource, shared.localPath("by-client.bin"), fileSize, reportProgress);
    },
    [](const TransferSetting& shared) { return shared.localPath("by-client.bin"); },
};

const Transfer downloadByPlainLoop {
    [](TransferSetting& shared) {
        plainDownload(shared.plain->afc.get(), remoteSource, shared.localPath("plain.bin"));
    },
    [](const TransferSetting& shared) { return shared.localPath("plain.bin"); },
};

// Untimed, before each run: the destination goes, so that every run writes a new file as a first copy
// does, and the page cache is written out, so that no run pays for the writing of the one before.
// (Over an existing file the plain loop truncates and rewrites it in place, while the client writes
// beside it and renames over it, keeping the old file until the new one is whole; what each costs
// depends on the file system and its state far more than on either loop.)
void prepare(const TransferSetting& shared, const Transfer& transfer)
{
    QFile::remove(transfer.output(shared));
    ::sync();
}

// Measures how far the peak resident size rises above the resident size at the start.
class PeakMemory {
public:
    PeakMemory()
    {
        // Without the reset the peak of the whole run would show.
        ProcessMemory::resetPeak();
        m_startKiB = ProcessMemory::statusKiB("VmRSS");
    }
    void report(benchmark::State& state) const
    {
        state.counters["peak_growth_MiB"] = (ProcessMemory::statusKiB("VmHWM") - m_startKiB) / 1024.0;
    }

private:
    double m_startKiB = 0;
};

void runAlone(benchmark::State& state, const Transfer& transfer)
{
    try {
        TransferSetting& shared = setting();
        const PeakMemory memory;
        for (auto _ : state) {
            state.PauseTiming();
            prepare(shared, transfer);
            state.ResumeTiming();
            transfer.run(shared);
        }
        state.SetBytesProcessed(state.iterations() * fileSize);
        state.counters["MB/s"]
            = benchmark::Counter(double(state.iterations() * fileSize) / 1e6, benchmark::Counter::kIsRate);
        memory.report(state);
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

void uploadThroughClient(benchmark::State& state)
{
    runAlone(state, uploadByClient);
}
BENCHMARK(uploadThroughClient)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void uploadPlainLoop(benchmark::State& state)
{
    runAlone(state, uploadByPlainLoop);
}
BENCHMARK(uploadPlainLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void downloadThroughClient(benchmark::State& state)
{
    runAlone(state, downloadByClient);
}
BENCHMARK(downloadThroughClient)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void downloadPlainLoop(benchmark::State& state)
{
    runAlone(state, downloadByPlainLoop);
}
BENCHMARK(downloadPlainLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Both in one iteration, in turns (each goes first every other time), timed apart (the iteration's time
// is the two transfers' without what goes before each). client_MB/s and
// plain_MB/s come from the total times; client/plain is the median of the iterations' own ratios, which
// a burst of other work on the machine during one run moves least.
void runSideBySide(benchmark::State& state, const Transfer& client, const Transfer& plain)
{
    using Clock = std::chrono::steady_clock;
    try {
        TransferSetting& shared = setting();
        const PeakMemory memory;
        double clientSeconds = 0;
        double plainSeconds = 0;
        std::vector<double> ratios;
        bool clientFirst = true;
        for (auto _ : state) {
            double seconds[2] = {};
            for (const bool runClient : { clientFirst, !clientFirst }) {
                const Transfer& transfer = runClient ? client : plain;
                prepare(shared, transfer);
                const Clock::time_point start = Clock::now();
                transfer.run(shared);
                seconds[runClient ? 0 : 1] = std::chrono::duration<double>(Clock::now() - start).count();
            }
            state.SetIterationTime(seconds[0] + seconds[1]);
            clientSeconds += seconds[0];
            plainSeconds += seconds[1];
            ratios.push_back(seconds[1] / seconds[0]);
            clientFirst = !clientFirst;
        }
        const double megabytes = double(state.iterations() * fileSize) / 1e6;
        state.SetBytesProcessed(state.iterations() * fileSize * 2);
        state.counters["client_MB/s"] = megabytes / clientSeconds;
        state.counters["plain_MB/s"] = megabytes / plainSeconds;
        state.counters["client/plain"] = median(ratios);
        memory.report(state);
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

void uploadVersusPlainLoop(benchmark::State& state)
{
    runSideBySide(state, uploadByClient, uploadByPlainLoop);
}
BENCHMARK(uploadVersusPlainLoop)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(16);

void downloadVersusPlainLoop(benchmark::State& state)
{
    runSideBySide(state, downloadByClient, downloadByPlainLoop);
}
BENCHMARK(downloadVersusPlainLoop)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(16);

// A folder of 10,000 files: one listing and one attribute request per entry, then the sort.
void listLargeFolder(benchmark::State& state)
{
    try {
        TransferSetting& shared = setting();
        const PeakMemory memory;
        for (auto _ : state)
            benchmark::DoNotOptimize(shared.client->listContents(manyFolder));
        state.SetItemsProcessed(state.iterations() * folderEntries);
        memory.report(state);
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}
BENCHMARK(listLargeFolder)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace
