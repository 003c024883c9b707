/*
 * Times encoding and decoding a manifest whose single host entry holds many files. Each manifest
 * is built once, outside the timed loop, so only encode() or decode() is measured, and items per
 * second count files.
 */
#include "Models/Sync/SyncManifest.h"

#include <benchmark/benchmark.h>

// A pair of 100,000 files: every run reads both copies of the manifest and writes both again.
static SyncManifest manifestWithFiles(int count)
{
    SyncHostEntry entry;
    entry.macName = QStringLiteral("desk");
    entry.deviceUDID = QStringLiteral("R58M-BBBB");
    entry.remoteFolderPath = QStringLiteral("/sdcard/DCIM");
    entry.localFolderPath = QStringLiteral("/home/anna/DCIM");
    entry.lastSynced = QDateTime(QDate(2024, 6, 1), QTime(9, 15, 30), Qt::UTC);
    entry.files.reserve(count);
    const QDateTime modified(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC);
    for (int index = 0; index < count; ++index) {
        // index % 97 spreads the files over 97 folders, so index 200 gives Camera/6/IMG_200.jpg.
        // Sizes and dates step by one per file, so no two entries carry the same values.
        entry.files.insert(QStringLiteral("Camera/%1/IMG_%2.jpg").arg(index % 97).arg(index),
            SyncFileEntry { 2'000'000 + index, modified.addSecs(index) });
    }
    SyncManifest manifest;
    manifest.hosts.insert(QStringLiteral("0A1B2C3D-0000-4000-8000-000000000001"), entry);
    return manifest;
}

static void encodeManifest(benchmark::State& state)
{
    const SyncManifest manifest = manifestWithFiles(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(manifest.encode());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(encodeManifest)->Arg(100'000)->Unit(benchmark::kMillisecond);

static void decodeManifest(benchmark::State& state)
{
    const QByteArray bytes = *manifestWithFiles(int(state.range(0))).encode();
    for (auto _ : state)
        benchmark::DoNotOptimize(SyncManifest::decode(bytes));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    // The byte count is the encoded size, so this rate also reads as bytes of manifest decoded per
    // second.
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(decodeManifest)->Arg(100'000)->Unit(benchmark::kMillisecond);
