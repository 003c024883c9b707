#include "Services/Sync/LocalFolderScanner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// The local scan of a pair of 100,000 files, which every sync run makes twice: 100 folders of 1,000
// files, a few bytes each, so that the scan's own work and not the disk is measured.
static void scanLocalFolder(benchmark::State& state)
{
    const int count = int(state.range(0));
    QTemporaryDir folder;
    for (int index = 0; index < count; ++index) {
        const QString sub = folder.filePath(QStringLiteral("Camera/%1").arg(index % 100));
        if (index < 100)
            QDir().mkpath(sub);
        QFile file(sub + QStringLiteral("/IMG_%1.jpg").arg(index));
        if (!file.open(QIODevice::WriteOnly)) {
            state.SkipWithError("cannot write the tree");
            return;
        }
        file.write("jpeg");
    }
    for (auto _ : state) {
        const SyncFileMap files = LocalFolderScanner::scan(folder.path());
        if (files.size() != count)
            state.SkipWithError("the scan missed files");
        benchmark::DoNotOptimize(files);
    }
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["files/s"]
        = benchmark::Counter(double(state.iterations() * count), benchmark::Counter::kIsRate);
}
BENCHMARK(scanLocalFolder)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();
