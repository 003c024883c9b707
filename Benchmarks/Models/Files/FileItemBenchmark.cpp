/*
 * Times category() and formattedSize() over every entry of a folder built once, before the timed
 * loop, and reports entries per second.
 */
#include "Models/Files/FileItem.h"

#include <benchmark/benchmark.h>

#include <QList>

// A 10,000-entry folder: the browser derives a category, icon and size text for every row it shows.
static void categoriseLargeFolder(benchmark::State& state)
{
    const char* extensions[] = { "jpg", "MP4", "txt", "tar.gz", "swift", "apk", "bin", "" };
    QList<FileItem> items;
    for (int index = 0; index < state.range(0); ++index) {
        // The eight extensions cycle, so index 3 gives item-3.tar.gz and index 7, with the empty
        // one, gives item-7. ending in a bare dot.
        const QString name = QStringLiteral("item-%1.%2").arg(index).arg(QString::fromLatin1(extensions[index % 8]));
        items.append(FileItem { .name = name, .path = QStringLiteral("/sdcard/DCIM/") + name, .size = index * 1013 });
    }
    for (auto _ : state) {
        for (const FileItem& item : items) {
            benchmark::DoNotOptimize(item.category());
            benchmark::DoNotOptimize(item.formattedSize());
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(categoriseLargeFolder)->Arg(10'000);
