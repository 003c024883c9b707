#include "../../Support/ProcessMemory.h"
#include "../../Support/StreamedPatternObject.h"

#include <OstraMTP/MTPClient.h>
#include <OstraMTP/MTPPacketCodec.h>
#include <OstraMTP/MockMTPTransport.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

// Reading one 256 MiB object from a phone through the in-memory transport, into a local file and into a
// sink that drops the bytes, beside a plain memcpy of as many bytes: the figures measure the client's own
// cost (container framing, chunked reads, progress, the partial file and its rename), far above what a
// phone on USB allows.
//
// The phone's data container is made up chunk by chunk as the client reads it, so that neither the phone
// nor the transport ever holds the object: the peak memory reported is the client's (plus the program's
// baseline), not a copy of the object queued in the transport. The in-memory transport otherwise serves
// only whole queued items, which for this object would be 256 MiB on its own. The bytes come from a 1 MiB
// block that stays in the processor's cache, so the read into a sink may well beat the memcpy, whose two
// 256 MiB buffers go through main memory; the read into a file is bound by the file system instead.

namespace {

constexpr std::uint64_t objectSize = 256ull * 1024 * 1024;
constexpr std::uint32_t objectHandle = 7;

// The contents of the object: a fixed pattern that repeats every MiB, so serving it costs one copy per
// byte, as a queued buffer would.
const std::vector<std::uint8_t>& patternBlock()
{
    return StreamedPatternObject::patternBlock();
}

// The in-memory transport with a phone that answers every command at once; GetObject of objectHandle is
// answered with a data container of objectSize bytes streamed from patternBlock().
class StreamingPhoneTransport : public MockMTPTransport {
public:
    StreamingPhoneTransport()
    {
        setSendObserver([this](std::span<const std::uint8_t> container) { answer(container); });
    }

    TransferRead receiveInto(std::span<std::uint8_t> buffer) override
    {
        if (!m_object.isServing())
            return MockMTPTransport::receiveInto(buffer);
        return m_object.serve(buffer);
    }

private:
    void answer(std::span<const std::uint8_t> container)
    {
        const auto header = MTPPacketCodec::decodeHeader(container);
        if (!header || header->type != MTPContainerType::command)
            return;
        if (header->code == rawValue(MTPOperationCode::getObject)) {
            m_object.start(header->transactionID, objectSize);
        }
        // Queued now, served once the streamed container has been read.
        enqueueIncoming(
            { { MTPContainerHeader::size, MTPContainerType::response, 0x2001, header->transactionID }, {} });
    }

    StreamedPatternObject m_object;
};

void reportRate(benchmark::State& state)
{
    state.SetBytesProcessed(std::int64_t(state.iterations() * objectSize));
    state.counters["MB"]
        = benchmark::Counter(double(state.iterations() * objectSize) / 1e6, benchmark::Counter::kIsRate);
}

void reportMemory(benchmark::State& state, double baselineKiB, bool peakWasReset)
{
    state.counters["baselineMiB"] = baselineKiB / 1024;
    state.counters["peakMiB"] = ProcessMemory::statusKiB("VmHWM") / 1024;
    state.counters["peakReset"] = peakWasReset ? 1 : 0;
}

struct OpenClient {
    OpenClient() { client.openSession(1); }
    ~OpenClient() { client.closeSession(); }

    std::shared_ptr<StreamingPhoneTransport> transport = std::make_shared<StreamingPhoneTransport>();
    MTPClient client { transport };
};

void memcpyOfTheSameBytes(benchmark::State& state)
{
    std::vector<std::uint8_t> source(objectSize);
    std::vector<std::uint8_t> destination(objectSize);
    const std::vector<std::uint8_t>& block = patternBlock();
    for (std::uint64_t at = 0; at < objectSize; at += block.size())
        std::memcpy(source.data() + at, block.data(), block.size());
    for (auto _ : state) {
        std::memcpy(destination.data(), source.data(), objectSize);
        benchmark::ClobberMemory();
    }
    reportRate(state);
}
BENCHMARK(memcpyOfTheSameBytes)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

void readObjectIntoFile(benchmark::State& state)
{
    const std::filesystem::path folder
        = std::filesystem::temp_directory_path() / ("mtp-benchmark-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path destination = folder / "object.bin";
    OpenClient open;
    std::int64_t reports = 0;
    const double baselineKiB = ProcessMemory::statusKiB("VmRSS");
    const bool peakWasReset = ProcessMemory::resetPeak();
    for (auto _ : state) {
        open.client.getObject(
            objectHandle, destination, [&reports](std::int64_t, std::int64_t) { ++reports; });
    }
    reportMemory(state, baselineKiB, peakWasReset);
    reportRate(state);
    const bool complete = std::filesystem::file_size(destination) == objectSize;
    std::filesystem::remove_all(folder);
    if (!complete)
        state.SkipWithError("the file does not hold the whole object");
    benchmark::DoNotOptimize(reports);
}
BENCHMARK(readObjectIntoFile)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

// The same read with the file left out: what the transport and the client cost on their own.
void readObjectIntoSink(benchmark::State& state)
{
    OpenClient open;
    std::uint64_t checksum = 0;
    const double baselineKiB = ProcessMemory::statusKiB("VmRSS");
    const bool peakWasReset = ProcessMemory::resetPeak();
    for (auto _ : state) {
        const std::uint64_t size = open.client.getObject(objectHandle,
            [&checksum](std::span<const std::uint8_t> bytes) { checksum += bytes.front() + bytes.back(); });
        if (size != objectSize)
            state.SkipWithError("the object arrived incomplete");
    }
    reportMemory(state, baselineKiB, peakWasReset);
    reportRate(state);
    benchmark::DoNotOptimize(checksum);
}
BENCHMARK(readObjectIntoSink)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

} // namespace
