#include "Fixtures/SimulatedAppDevice.h"
#include "Services/AFCClient.h"
#include "Services/LockdownSession.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>

// File transfers through the real libimobiledevice against the simulated device, which serves its
// container from a temporary folder over a local socket: the figures measure the client's own cost
// (1 MiB chunks, one request per chunk, progress after each), far above what a phone on USB allows.

namespace {

constexpr qint64 fileSize = 64 * 1024 * 1024;

// One device, one client and the files, shared by every benchmark of the run.
struct TransferSetting {
    TransferSetting()
    {
        QByteArray content(fileSize, Qt::Uninitialized);
        for (qint64 index = 0; index < fileSize; ++index)
            content[index] = char(index * 31 % 251);
        device.container->writeFile(QStringLiteral("/Documents/large.bin"), content);
        QFile local(localFile());
        if (!local.open(QIODevice::WriteOnly) || local.write(content) != fileSize)
            throw std::runtime_error("cannot write the local file");
        for (int index = 0; index < 1000; ++index)
            device.container->writeFile(QStringLiteral("/Documents/Many/item-%1.txt").arg(index), "x");
        LockdownSession session(SimulatedAppDevice::udid, [](std::chrono::milliseconds) {});
        client = std::make_shared<AFCClient>(session, SimulatedAppDevice::bundleId);
    }

    QString localFile() const { return folder.filePath(QStringLiteral("large.bin")); }

    SimulatedAppDevice device;
    QTemporaryDir folder;
    std::shared_ptr<AFCClient> client;
};

TransferSetting& setting()
{
    static TransferSetting instance;
    return instance;
}

void reportRate(benchmark::State& state, qint64 bytesPerIteration)
{
    state.SetBytesProcessed(state.iterations() * bytesPerIteration);
    state.counters["MB"] = benchmark::Counter(
        double(state.iterations() * bytesPerIteration) / 1e6, benchmark::Counter::kIsRate);
}

void uploadLargeFile(benchmark::State& state)
{
    TransferSetting& shared = setting();
    qint64 reports = 0;
    for (auto _ : state)
        shared.client->uploadFile(shared.localFile(), QStringLiteral("/Documents/uploaded.bin"),
            [&reports](qint64, qint64) { ++reports; });
    reportRate(state, fileSize);
    benchmark::DoNotOptimize(reports);
}
BENCHMARK(uploadLargeFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void downloadLargeFile(benchmark::State& state)
{
    TransferSetting& shared = setting();
    const QString destination = shared.folder.filePath(QStringLiteral("downloaded.bin"));
    qint64 reports = 0;
    for (auto _ : state)
        shared.client->downloadFile(QStringLiteral("/Documents/large.bin"), destination, fileSize,
            [&reports](qint64, qint64) { ++reports; });
    reportRate(state, fileSize);
    benchmark::DoNotOptimize(reports);
}
BENCHMARK(downloadLargeFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// A folder of 1,000 files: one listing and one attribute request per entry, then the sort.
void listLargeFolder(benchmark::State& state)
{
    TransferSetting& shared = setting();
    for (auto _ : state)
        benchmark::DoNotOptimize(shared.client->listContents(QStringLiteral("/Documents/Many")));
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(listLargeFolder)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
