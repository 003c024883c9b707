#include <OstraMTP/MTPPacketCodec.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

// Decoding the ObjectInfo datasets of a large listing, 100,000 of them per iteration, as a phone writes
// them: a file name, both dates in the compact form, no keywords. The second benchmark leaves the dates
// out to show what their parsing costs.

namespace {

constexpr int datasetCount = 100'000;

std::vector<std::uint8_t> objectDataset(int index, bool withDates)
{
    char name[64];
    // Every tenth name carries a character outside the BMP, as camera and chat apps write them.
    std::snprintf(
        name, sizeof name, index % 10 == 0 ? "IMG_%06d \xF0\x9F\x98\x80.jpg" : "IMG_%06d.jpg", index);
    char date[32];
    std::snprintf(date, sizeof date, "2024%02d%02dT%02d%02d%02d", 1 + index % 12, 1 + index % 28, index % 24,
        index % 60, (index * 7) % 60);
    const MTPObjectInfo info { 0, 0x10001, MTPObjectFormat::exifJpeg, 0, std::uint32_t(100000 + index),
        std::nullopt, 0x3801, 2000, 160, 120, 4000, 3000, 24, 42, 0, 0, 0, name, std::nullopt, std::nullopt,
        "" };
    std::vector<std::uint8_t> dataset = MTPPacketCodec::encodeObjectInfo(info);
    // The encoder writes both dates empty; a phone fills them in.
    dataset.resize(dataset.size() - 3);
    for (const std::string& text :
        { std::string(withDates ? date : ""), std::string(withDates ? date : ""), std::string() }) {
        const std::vector<std::uint8_t> encoded = MTPPacketCodec::encodeString(text);
        dataset.insert(dataset.end(), encoded.begin(), encoded.end());
    }
    return dataset;
}

std::vector<std::vector<std::uint8_t>> makeDatasets(bool withDates)
{
    std::vector<std::vector<std::uint8_t>> datasets;
    datasets.reserve(datasetCount);
    for (int index = 0; index < datasetCount; ++index)
        datasets.push_back(objectDataset(index, withDates));
    return datasets;
}

void decode(benchmark::State& state, bool withDates)
{
    const std::vector<std::vector<std::uint8_t>> datasets = makeDatasets(withDates);
    std::size_t decoded = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < datasets.size(); ++i) {
            const auto info = MTPPacketCodec::decodeObjectInfo(datasets[i], std::uint32_t(i));
            if (!info || (withDates && !info->dateModified)) {
                state.SkipWithError("a dataset did not decode");
                return;
            }
            decoded += info->filename.size();
        }
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * datasetCount);
    state.counters["datasets"]
        = benchmark::Counter(double(state.iterations()) * datasetCount, benchmark::Counter::kIsRate);
    benchmark::DoNotOptimize(decoded);
}

void decode100kObjectInfoDatasets(benchmark::State& state)
{
    decode(state, true);
}
BENCHMARK(decode100kObjectInfoDatasets)->Unit(benchmark::kMillisecond)->UseRealTime();

void decode100kObjectInfoDatasetsWithoutDates(benchmark::State& state)
{
    decode(state, false);
}
BENCHMARK(decode100kObjectInfoDatasetsWithoutDates)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
