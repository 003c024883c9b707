// The grid over a 10,000-entry folder, offscreen: taking a listing into a shown grid (model update and
// layout of every cell), and drawing the visible tiles, which costs what is on screen, not what the
// folder holds. Reports the time per listing and per drawing.

#include "../../Support/BenchmarkMain.h"

#include "ViewModels/Browser/FileBrowserViewModel.h"
#include "Views/Browser/FileGridView.h"
#include "Views/Browser/FileListModel.h"

#include <QApplication>
#include <QPixmap>
#include <benchmark/benchmark.h>

namespace {

constexpr int folderSize = 10'000;

QList<FileItem> listing(int count)
{
    QList<FileItem> items;
    items.reserve(count);
    for (int number = 0; number < count; ++number) {
        FileItem item;
        item.name = QStringLiteral("IMG_%1.jpg").arg(number, 6, 10, QLatin1Char('0'));
        item.path = QStringLiteral("/sdcard/DCIM/Camera/") + item.name;
        item.size = 1000 + number;
        items.append(item);
    }
    return items;
}

struct ShownGrid {
    ShownGrid()
        : grid(viewModel, model, {})
    {
        grid.resize(1000, 640);
        grid.show();
        QApplication::processEvents();
    }
    FileBrowserViewModel viewModel;
    FileListModel model;
    FileGridView grid;
};

void BM_FileGridViewTakesAListing(benchmark::State& state)
{
    const QList<FileItem> items = listing(folderSize);
    for (auto _ : state) {
        state.PauseTiming();
        auto shown = std::make_unique<ShownGrid>();
        state.ResumeTiming();
        shown->model.setItems(items);
        // The layout runs when the grid next needs a cell's place.
        benchmark::DoNotOptimize(shown->grid.visualRect(shown->model.index(folderSize - 1, 0)));
        state.PauseTiming();
        shown.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * folderSize);
}
BENCHMARK(BM_FileGridViewTakesAListing)->Unit(benchmark::kMillisecond);

void BM_FileGridViewDrawsTheVisibleTiles(benchmark::State& state)
{
    ShownGrid shown;
    shown.model.setItems(listing(int(state.range(0))));
    shown.grid.scrollTo(shown.model.index(int(state.range(0)) / 2, 0));
    for (auto _ : state)
        benchmark::DoNotOptimize(shown.grid.viewport()->grab());
}
BENCHMARK(BM_FileGridViewDrawsTheVisibleTiles)->Arg(100)->Arg(folderSize)->Unit(benchmark::kMillisecond);

} // namespace

// The widgets draw offscreen. The application ends within runBenchmarksIn(), before the program's static
// objects and Qt's own clean-up at exit, which a widget application outliving them would crash in.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return runBenchmarksIn<QApplication>(argc, argv);
}
