#include "Services/Transfers/DirectoryCache.h"

#include <benchmark/benchmark.h>

#include <QList>
#include <QStringList>

// Every operation of the listing cache is one keyed access: reading and storing cost the same with 10
// listings held as with the full 200, and storing past the bound evicts in constant time.

namespace {

QList<FileItem> folderListing(int entries)
{
    QList<FileItem> items;
    for (int i = 0; i < entries; ++i) {
        const QString name = QStringLiteral("IMG_%1.jpg").arg(i);
        items.append(
            FileItem { .name = name, .path = QStringLiteral("/sdcard/DCIM/") + name, .size = i * 4096 });
    }
    return items;
}

QStringList folderKeys(int count)
{
    QStringList keys;
    for (int i = 0; i < count; ++i)
        keys.append(QStringLiteral("PHONE0001:/sdcard/DCIM/Folder%1").arg(i));
    return keys;
}

} // namespace

static void readHeldListing(benchmark::State& state)
{
    DirectoryCache cache(3600);
    const QStringList keys = folderKeys(int(state.range(0)));
    for (const QString& key : keys)
        cache.set(key, folderListing(100));
    qsizetype next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cache.get(keys[next]));
        next = (next + 1) % keys.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(readHeldListing)->Arg(10)->Arg(200);

// 400 keys through a cache of 200: every store evicts the listing stored longest ago.
static void storePastTheBound(benchmark::State& state)
{
    DirectoryCache cache(3600);
    const QStringList keys = folderKeys(400);
    const QList<FileItem> listing = folderListing(100);
    qsizetype next = 0;
    for (auto _ : state) {
        cache.set(keys[next], listing);
        next = (next + 1) % keys.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(storePastTheBound);

// Readers on several threads share the one lock.
static void readFromSeveralThreads(benchmark::State& state)
{
    static DirectoryCache cache(3600);
    static const QStringList keys = folderKeys(200);
    if (state.thread_index() == 0) {
        for (const QString& key : keys)
            cache.set(key, folderListing(100));
    }
    qsizetype next = state.thread_index();
    for (auto _ : state) {
        benchmark::DoNotOptimize(cache.get(keys[next]));
        next = (next + 7) % keys.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(readFromSeveralThreads)->Threads(1)->Threads(4);
