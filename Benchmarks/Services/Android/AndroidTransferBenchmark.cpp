// Moves one 256 MiB file to and from the simulated phone over MTP through the Android file service, the
// way the transfer queue does, and reports MB/s and the program's peak memory. The figures are the cost
// of the service, the client, the codec and the local file, without the USB bus.
//
// The simulated phone answers every command (session, storages, folder lookup, object announcements);
// only the object's bytes are made up and taken in chunk by chunk by the transport, as a phone streams
// them over its bulk pipes. The in-memory transport otherwise moves whole containers, which for this
// file would be 256 MiB each on their own and hide what the service holds. The bytes repeat a 1 MiB
// block, and an upload's bytes are compared with it as they arrive.

#include "../../Support/BenchmarkPhone.h"
#include "../../Support/ProcessMemory.h"
#include "../../Support/StreamedPatternObject.h"

#include "Fixtures/SimulatedMTPResponder.h"
#include "Services/Android/DeviceFileService.h"

#include <OstraMTP/MTPOperationCancelled.h>
#include <OstraMTP/MTPPacketCodec.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <string>

namespace {

constexpr std::uint64_t fileSize = 256ull * 1024 * 1024;
constexpr double peakMemoryLimitMiB = 64;

const std::vector<std::uint8_t>& patternBlock()
{
    return StreamedPatternObject::patternBlock();
}

// The in-memory transport of one call, answered by the simulated phone, except for the bytes of the one
// large object: GetObject of streamedHandle is served from patternBlock() chunk by chunk, and the data
// of SendObject is taken in chunk by chunk, counted and compared, and let go.
class StreamingObjectTransport : public MockMTPTransport {
public:
    // What uploads brought, across the transports of a run.
    struct Tally {
        std::uint64_t bytesReceived = 0;
        bool matched = true;
    };

    StreamingObjectTransport(std::uint32_t streamedHandle, Tally& tally)
        : m_streamedHandle(streamedHandle)
        , m_tally(tally)
    {
    }

    void send(std::span<const std::uint8_t> data, const MTPProgressHandler& progress) override
    {
        const auto header = MTPPacketCodec::decodeHeader(data);
        if (header && header->type == MTPContainerType::command) {
            const std::uint32_t parameter = data.size() >= 16
                ? std::uint32_t(data[12] | data[13] << 8 | data[14] << 16 | std::uint32_t(data[15]) << 24)
                : 0;
            if (header->code == rawValue(MTPOperationCode::getObject) && parameter == m_streamedHandle) {
                m_object.start(header->transactionID, fileSize);
                respondOK(header->transactionID);
                return;
            }
            if (header->code == rawValue(MTPOperationCode::sendObject)) {
                m_sendObjectTransaction = header->transactionID;
                return;
            }
        }
        MockMTPTransport::send(data, progress);
    }
    using MockMTPTransport::send;

    void sendStream(std::uint64_t totalBytes, const MTPChunkSource& source,
        const MTPProgressHandler& progress, std::stop_token stop) override
    {
        if (!m_sendObjectTransaction) {
            MockMTPTransport::sendStream(totalBytes, source, progress, stop);
            return;
        }
        std::vector<std::uint8_t> buffer(transferChunkSize());
        const std::vector<std::uint8_t>& block = patternBlock();
        std::uint64_t sent = 0;
        while (sent < totalBytes) {
            if (stop.stop_requested())
                throw MTPOperationCancelled();
            const std::size_t count = std::size_t(std::min<std::uint64_t>(buffer.size(), totalBytes - sent));
            source(std::span(buffer).first(count));
            for (std::size_t at = 0; at < count;) {
                const std::uint64_t position = sent + at;
                if (position < MTPContainerHeader::size) {
                    at += std::size_t(
                        std::min<std::uint64_t>(MTPContainerHeader::size - position, count - at));
                    continue;
                }
                const std::size_t offset = std::size_t((position - MTPContainerHeader::size) % block.size());
                const std::size_t n = std::min(count - at, block.size() - offset);
                m_tally.matched
                    = m_tally.matched && std::memcmp(buffer.data() + at, block.data() + offset, n) == 0;
                m_tally.bytesReceived += n;
                at += n;
            }
            sent += count;
            if (progress)
                progress(std::int64_t(sent), std::int64_t(totalBytes));
        }
        respondOK(*m_sendObjectTransaction);
        m_sendObjectTransaction.reset();
    }

    TransferRead receiveInto(std::span<std::uint8_t> buffer) override
    {
        if (!m_object.isServing())
            return MockMTPTransport::receiveInto(buffer);
        return m_object.serve(buffer);
    }

private:
    void respondOK(std::uint32_t transactionID)
    {
        enqueueIncoming({ { MTPContainerHeader::size, MTPContainerType::response,
                              rawValue(MTPResponseCode::ok), transactionID },
            {} });
    }

    const std::uint32_t m_streamedHandle;
    StreamedPatternObject m_object;
    std::optional<std::uint32_t> m_sendObjectTransaction;
    Tally& m_tally;
};

// The phone, the service and the local folder, shared by both benchmarks of the run.
struct TransferSetting {
    TransferSetting()
    {
        storage = phone.addStorage("Internal shared storage", 64'000'000'000, 32'000'000'000);
        dcim = phone.addFolder(storage, SimulatedMTPResponder::rootHandle, "DCIM");
        // Uploads go where their name is free: the phone makes no second object of a name (the upload's
        // bytes never reach it, so the name stays free from one run to the next).
        phone.addFolder(storage, SimulatedMTPResponder::rootHandle, "Upload");
        // Listed with no bytes of its own: the transport makes them up.
        largeFile = phone.addFile(storage, dcim, "large.bin", {});
        service = std::make_unique<DeviceFileService>(benchmarkServiceDependencies(
            [this](const DeviceInfo&) -> std::shared_ptr<MTPTransportProtocol> {
                auto transport = std::make_shared<StreamingObjectTransport>(largeFile, tally);
                phone.attach(transport);
                return transport;
            },
            folder.filePath("private")));
    }

    // The local file to upload, written a block at a time.
    QString localFile()
    {
        const QString path = folder.filePath("upload/large.bin");
        if (QFileInfo(path).size() == qint64(fileSize))
            return path;
        QDir().mkpath(folder.filePath("upload"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write the local file");
        const std::vector<std::uint8_t>& block = patternBlock();
        for (std::uint64_t at = 0; at < fileSize; at += block.size())
            file.write(reinterpret_cast<const char*>(block.data()), qint64(block.size()));
        return path;
    }

    FileItem largeItem() const
    {
        FileItem item;
        item.name = QStringLiteral("large.bin");
        item.path = QStringLiteral("/sdcard/DCIM/large.bin");
        item.size = qint64(fileSize);
        item.handle = largeFile;
        return item;
    }

    QTemporaryDir folder;
    SimulatedMTPResponder phone;
    std::uint32_t storage = 0, dcim = 0, largeFile = 0;
    const DeviceInfo device = benchmarkPhone();
    StreamingObjectTransport::Tally tally;
    std::unique_ptr<DeviceFileService> service;
};

TransferSetting& setting()
{
    static TransferSetting instance;
    return instance;
}

void report(benchmark::State& state, double baselineKiB, bool peakWasReset)
{
    state.SetBytesProcessed(std::int64_t(state.iterations() * fileSize));
    state.counters["MB/s"]
        = benchmark::Counter(double(state.iterations() * fileSize) / 1e6, benchmark::Counter::kIsRate);
    const double peakMiB = ProcessMemory::statusKiB("VmHWM") / 1024;
    state.counters["baselineMiB"] = baselineKiB / 1024;
    state.counters["peakMiB"] = peakMiB;
    if (!peakWasReset)
        state.SkipWithError("the peak memory could not be reset, so it is not this benchmark's");
    else if (peakMiB >= peakMemoryLimitMiB)
        state.SkipWithError("the peak memory is over 64 MiB");
}

void downloadLargeFile(benchmark::State& state)
{
    TransferSetting& shared = setting();
    const QString destination = shared.folder.filePath("download/large.bin");
    std::int64_t reports = 0;
    const double baselineKiB = ProcessMemory::statusKiB("VmRSS");
    const bool peakWasReset = ProcessMemory::resetPeak();
    for (auto _ : state) {
        shared.service->downloadFile(
            shared.largeItem(), destination, shared.device, [&reports](qint64, qint64) { ++reports; });
    }
    report(state, baselineKiB, peakWasReset);
    if (QFileInfo(destination).size() != qint64(fileSize))
        state.SkipWithError("the downloaded file is incomplete");
    QFile::remove(destination);
    benchmark::DoNotOptimize(reports);
}
BENCHMARK(downloadLargeFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

void uploadLargeFile(benchmark::State& state)
{
    TransferSetting& shared = setting();
    const QString local = shared.localFile();
    std::int64_t reports = 0;
    shared.tally = {};
    const double baselineKiB = ProcessMemory::statusKiB("VmRSS");
    const bool peakWasReset = ProcessMemory::resetPeak();
    for (auto _ : state) {
        shared.service->uploadFile(local, QStringLiteral("/sdcard/Upload"), shared.device,
            [&reports](qint64, qint64) { ++reports; });
    }
    report(state, baselineKiB, peakWasReset);
    if (shared.tally.bytesReceived != state.iterations() * fileSize || !shared.tally.matched)
        state.SkipWithError("the phone did not receive the file's bytes");
    benchmark::DoNotOptimize(reports);
}
BENCHMARK(uploadLargeFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

} // namespace
