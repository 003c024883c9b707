// Applies listings of a 10,000-entry folder to the browser's item model, as the list shows them: the
// first listing into an empty model, and a refresh in which ten entries changed (four grew, three went,
// three came), with a selection of a hundred rows kept across it. Reports the time per update.

#include "Views/Browser/FileListModel.h"

#include <QItemSelectionModel>
#include <benchmark/benchmark.h>

namespace {

constexpr int folderSize = 10'000;

FileItem entry(int number, qint64 size = 1000)
{
    FileItem item;
    item.name = QStringLiteral("IMG_%1.jpg").arg(number, 6, 10, QLatin1Char('0'));
    item.path = QStringLiteral("/sdcard/DCIM/Camera/") + item.name;
    item.size = size;
    item.modifiedDate = QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC).addSecs(number);
    return item;
}

QList<FileItem> listing()
{
    QList<FileItem> items;
    items.reserve(folderSize);
    for (int number = 0; number < folderSize; ++number)
        items.append(entry(number * 2));
    return items;
}

// The same folder with ten entries changed, spread over it.
QList<FileItem> refreshed(QList<FileItem> items)
{
    for (int index : { 100, 2500, 5000, 9000 })
        items[index].size += 4096;
    for (int index : { 7000, 4000, 1200 })
        items.removeAt(index);
    for (int number : { 1, 9999, 19'999 }) {
        const FileItem added = entry(number);
        const auto place = std::lower_bound(items.begin(), items.end(), added,
            [](const FileItem& a, const FileItem& b) { return a.name < b.name; });
        items.insert(place, added);
    }
    return items;
}

void BM_FileListModelFirstListing(benchmark::State& state)
{
    const QList<FileItem> items = listing();
    for (auto _ : state) {
        state.PauseTiming();
        auto model = std::make_unique<FileListModel>();
        state.ResumeTiming();
        model->setItems(items);
        benchmark::DoNotOptimize(model->rowCount());
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * folderSize);
}
BENCHMARK(BM_FileListModelFirstListing)->Unit(benchmark::kMillisecond);

void BM_FileListModelRefreshChangingTenEntries(benchmark::State& state)
{
    const QList<FileItem> before = listing();
    const QList<FileItem> after = refreshed(before);
    FileListModel model;
    model.setItems(before);
    QItemSelectionModel selection(&model);
    for (int row = 0; row < folderSize; row += folderSize / 100)
        selection.select(model.index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    bool forth = true;
    for (auto _ : state) {
        // Each update is one refresh: there and back again alternately.
        model.setItems(forth ? after : before);
        forth = !forth;
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.counters["selected"] = double(selection.selectedRows().size());
}
BENCHMARK(BM_FileListModelRefreshChangingTenEntries)->Unit(benchmark::kMicrosecond);

} // namespace
