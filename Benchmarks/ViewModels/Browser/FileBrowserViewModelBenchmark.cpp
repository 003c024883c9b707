// Sorts and filters folders of 10,000 and 100,000 entries through the browser's view model, as the list
// shows them after a click on a column header or a letter typed into the search field, and reports
// entries per second; each iteration is one whole re-sort (or re-filter) of the folder. The folder is
// listed once, over MTP from the simulated phone, before the timing starts.

#include "../../Support/BenchmarkMain.h"
#include "../../Support/BenchmarkPhone.h"

#include "Fixtures/SimulatedMTPResponder.h"
#include "Services/Android/DeviceFileService.h"
#include "ViewModels/Browser/FileBrowserViewModel.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <random>

namespace {

const QString cameraFolder = QStringLiteral("/sdcard/DCIM/Camera");

// Names of the kinds a phone's busiest folders hold: camera files with dates and counters, documents
// with numbers inside, other scripts and accents, in mixed case; one entry in ten is a folder.
void fillPhone(SimulatedMTPResponder& phone, int entries)
{
    const std::uint32_t storage
        = phone.addStorage("Internal shared storage", 256'000'000'000, 64'000'000'000);
    const std::uint32_t dcim = phone.addFolder(storage, SimulatedMTPResponder::rootHandle, "DCIM");
    const std::uint32_t camera = phone.addFolder(storage, dcim, "Camera");
    const std::vector<std::string> stems { "IMG_", "img_", "VID_", "Screenshot_", "Document ", "résumé ",
        "Фото ", "写真", "Éclair ", "notes-" };
    const std::vector<std::string> extensions { ".jpg", ".mp4", ".png", ".pdf", ".txt" };
    std::mt19937 random(20240501);
    const auto now = std::chrono::system_clock::now();
    for (int i = 0; i < entries; ++i) {
        const std::string name
            = stems[random() % stems.size()] + std::to_string(random() % 1'000'000) + "_" + std::to_string(i);
        if (i % 10 == 0) {
            phone.addFolder(storage, camera, name);
            continue;
        }
        phone.addFile(storage, camera, name + extensions[random() % extensions.size()],
            std::vector<std::uint8_t>(random() % 64, 'x'), now - std::chrono::minutes(random() % 500'000));
    }
}

// A pane on the simulated phone with the large folder listed; made once per size.
class ListedFolder {
public:
    explicit ListedFolder(int entries)
    {
        fillPhone(m_phone, entries);
        m_service = std::make_unique<DeviceFileService>(benchmarkServiceDependencies(
            [this](const DeviceInfo&) -> std::shared_ptr<MTPTransportProtocol> {
                return m_phone.makeTransport();
            },
            m_privateRoot.filePath("private")));
        FileBrowserViewModel::Dependencies dependencies;
        dependencies.androidFiles = m_service.get();
        dependencies.printLine = [](const QString&) {};
        viewModel = std::make_unique<FileBrowserViewModel>(dependencies);

        const QFuture<void> connecting = viewModel->connectAndroid(benchmarkPhone(), cameraFolder);
        while (!connecting.isFinished())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        viewModel->filteredItems(); // the first arrangement makes the sort keys
    }

    static ListedFolder& of(int entries)
    {
        static std::map<int, std::unique_ptr<ListedFolder>> folders;
        std::unique_ptr<ListedFolder>& folder = folders[entries];
        if (!folder)
            folder = std::make_unique<ListedFolder>(entries);
        return *folder;
    }

    std::unique_ptr<FileBrowserViewModel> viewModel;

private:
    SimulatedMTPResponder m_phone;
    QTemporaryDir m_privateRoot;
    std::unique_ptr<DeviceFileService> m_service;
};

void reportEntries(benchmark::State& state, const FileBrowserViewModel& viewModel, qsizetype expected)
{
    if (viewModel.items().size() != expected)
        state.SkipWithError("the listing came back incomplete");
    state.counters["entries/s"]
        = benchmark::Counter(double(expected), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["entries"] = double(viewModel.items().size());
}

// One click on a column header: the whole folder sorted anew in the other order.
void resortOnHeaderClick(benchmark::State& state, FileSortField field)
{
    FileBrowserViewModel& viewModel = *ListedFolder::of(int(state.range(0))).viewModel;
    bool ascending = false;
    for (auto _ : state) {
        ascending = !ascending;
        viewModel.setSortOrder({ { field, ascending ? Qt::AscendingOrder : Qt::DescendingOrder } });
        benchmark::DoNotOptimize(viewModel.filteredItems().data());
    }
    reportEntries(state, viewModel, state.range(0));
    viewModel.setSortOrder({ { FileSortField::name, Qt::AscendingOrder } });
}

void resortByName(benchmark::State& state)
{
    resortOnHeaderClick(state, FileSortField::name);
}

void resortBySize(benchmark::State& state)
{
    resortOnHeaderClick(state, FileSortField::size);
}

void resortByDate(benchmark::State& state)
{
    resortOnHeaderClick(state, FileSortField::modifiedDate);
}

// Typing into the search field: every keystroke filters and sorts the whole folder again.
void filterWhileTyping(benchmark::State& state)
{
    FileBrowserViewModel& viewModel = *ListedFolder::of(int(state.range(0))).viewModel;
    const QStringList keystrokes { "i", "im", "img", "img_", "img_1", "" };
    qsizetype keystroke = 0;
    for (auto _ : state) {
        viewModel.setSearchText(keystrokes.at(keystroke++ % keystrokes.size()));
        benchmark::DoNotOptimize(viewModel.filteredItems().data());
    }
    reportEntries(state, viewModel, state.range(0));
    viewModel.setSearchText({});
}

// The first arrangement of a fresh listing, which also makes every name's sort key.
void firstArrangementOfAListing(benchmark::State& state)
{
    const QList<FileItem> listed = ListedFolder::of(int(state.range(0))).viewModel->items();
    for (auto _ : state) {
        const FileListArranger arranger(listed);
        benchmark::DoNotOptimize(
            arranger.arrange({}, { { FileSortField::name, Qt::AscendingOrder } }).data());
    }
    state.counters["entries/s"]
        = benchmark::Counter(double(listed.size()), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(resortByName)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(resortBySize)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(resortByDate)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(filterWhileTyping)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(firstArrangementOfAListing)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

// The view model hands its results over through the application's event loop.
int main(int argc, char** argv)
{
    return runBenchmarksIn<QCoreApplication>(argc, argv);
}
