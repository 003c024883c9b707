// A run of 40 uploads of 5 MB each, dropped on a browser pane of the simulated iPhone, once into an
// empty folder and once into a folder of 3,000 entries, side by side within each iteration. The pane is
// the real one below its widgets (its controller, view model and the window's transfer queue), so every
// finished upload reaches it as it does in the application. A run is timed from the drop until every
// upload has ended and the pane shows all 40 new entries.
//
// empty_s and large_s are the median run times, large/empty the median of the iterations' own ratios;
// *_uploads_s and uploads_large/empty the same for the part of a run until the last upload had ended
// (the first to last arrival); listings_empty and listings_large count the listings of the folder
// that one run made (one ReadDirectory each, and over AFC one file-info request per entry besides).

#include "../../Support/BenchmarkMain.h"

#include "Fixtures/SimulatedAppDevice.h"
#include "ViewModels/Browser/FileBrowserController.h"
#include "ViewModels/Transfers/TransferViewModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

constexpr int uploads = 40;
constexpr qint64 uploadSize = 5'000'000;
constexpr int largeFolderEntries = 3000;

const QString emptyFolder = QStringLiteral("/Empty");
const QString largeFolder = QStringLiteral("/Large");

void writeLocalFile(const QString& path, qint64 size, char seed)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot create " + path.toStdString());
    QByteArray piece(1024 * 1024, Qt::Uninitialized);
    for (qsizetype index = 0; index < piece.size(); ++index)
        piece[index] = char(seed + index % 29);
    for (qint64 offset = 0; offset < size; offset += piece.size()) {
        const qint64 length = std::min<qint64>(piece.size(), size - offset);
        if (file.write(piece.constData(), length) != length)
            throw std::runtime_error("cannot write " + path.toStdString());
    }
}

void handleEventsUntil(const std::function<bool()>& condition)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limit)
            throw std::runtime_error("the run did not end");
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

// The simulated iPhone with both folders, the 40 local files, and a pane with its queue.
class UploadSetting {
public:
    UploadSetting()
    {
        if (!m_local.isValid())
            throw std::runtime_error("no temporary folder");
        m_device.container->makeFolder(emptyFolder);
        for (int index = 0; index < largeFolderEntries; ++index)
            m_device.container->writeFile(
                largeFolder + QStringLiteral("/IMG_%1.JPG").arg(index, 5, 10, QLatin1Char('0')), "x");
        for (int index = 0; index < uploads; ++index) {
            const QString name = QStringLiteral("upload_%1.jpg").arg(index, 2, 10, QLatin1Char('0'));
            m_names.append(name);
            m_paths.append(m_local.filePath(name));
            writeLocalFile(m_paths.last(), uploadSize, char('a' + index % 20));
        }
    }

    // Opens a pane on folder, as the window shows one, and waits until it shows the folder.
    void openPane(const QString& folder)
    {
        m_pane.reset();
        m_transfers = std::make_unique<TransferViewModel>();
        FileBrowserController::Inputs inputs;
        inputs.device.udid = SimulatedAppDevice::udid;
        inputs.device.platform = DevicePlatform::iOS;
        inputs.app = AppInfo { SimulatedAppDevice::bundleId, QStringLiteral("Journal"), true, false };
        inputs.initialPath = folder;
        FileBrowserViewModel::Dependencies browsing;
        browsing.printLine = [](const QString&) {};
        browsing.privateRoot = m_local.filePath(QStringLiteral("private"));
        m_pane = std::make_unique<FileBrowserController>(
            inputs, FileBrowserController::Environment {}, *m_transfers, browsing);
        m_pane->handleAppear();
        const QFuture<void> connecting = m_pane->initializeConnection();
        handleEventsUntil([&] { return connecting.isFinished(); });
    }

    struct Run {
        double seconds = 0; // from the drop until the pane shows every upload
        double uploadSeconds = 0; // from the drop until the last upload has ended
        int listings = 0; // of the folder
    };
    Run run(const QString& folder)
    {
        openPane(folder);
        m_device.container->clearRequests();
        Run result;
        const auto start = std::chrono::steady_clock::now();
        const auto since = [&start] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        };
        m_pane->upload(m_paths);
        handleEventsUntil([&] { return hasEnded(); });
        result.uploadSeconds = since();
        handleEventsUntil([&] { return showsEveryUpload(); });
        result.seconds = since();
        for (const SimulatedAFCServer::Request& request : m_device.container->requests("ReadDirectory"))
            result.listings += request.path == folder ? 1 : 0;
        removeUploads(folder);
        return result;
    }

private:
    bool hasEnded() const
    {
        for (const TransferJob& job : m_transfers->jobs()) {
            if (job.status == TransferJob::TransferStatus::queued
                || job.status == TransferJob::TransferStatus::inProgress)
                return false;
            if (job.status != TransferJob::TransferStatus::completed)
                throw std::runtime_error("an upload did not complete");
        }
        return !m_transfers->isBusy();
    }
    bool showsEveryUpload() const
    {
        const FileBrowserViewModel& model = m_pane->viewModel();
        if (model.isLoading())
            return false;
        int shown = 0;
        for (const FileItem& item : model.items())
            shown += m_names.contains(item.name) ? 1 : 0;
        return shown == uploads;
    }
    void removeUploads(const QString& folder)
    {
        // Let the pane go first: nothing may still run against the container when its files go.
        m_pane.reset();
        m_transfers.reset();
        QCoreApplication::processEvents();
        for (const QString& name : std::as_const(m_names))
            QFile::remove(m_device.container->localPath(folder + QLatin1Char('/') + name));
    }

    SimulatedAppDevice m_device;
    QTemporaryDir m_local;
    QStringList m_names;
    QStringList m_paths;
    std::unique_ptr<TransferViewModel> m_transfers;
    std::unique_ptr<FileBrowserController> m_pane;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void fortyUploadsIntoEmptyAndLargeFolder(benchmark::State& state)
{
    try {
        UploadSetting setting;
        std::vector<double> emptySeconds;
        std::vector<double> largeSeconds;
        std::vector<double> emptyUploadSeconds;
        std::vector<double> largeUploadSeconds;
        std::vector<double> ratios;
        std::vector<double> uploadRatios;
        int emptyListings = 0;
        int largeListings = 0;
        bool emptyFirst = true;
        for (auto _ : state) {
            UploadSetting::Run empty;
            UploadSetting::Run large;
            if (emptyFirst) {
                empty = setting.run(emptyFolder);
                large = setting.run(largeFolder);
            } else {
                large = setting.run(largeFolder);
                empty = setting.run(emptyFolder);
            }
            emptyFirst = !emptyFirst;
            state.SetIterationTime(empty.seconds + large.seconds);
            emptySeconds.push_back(empty.seconds);
            largeSeconds.push_back(large.seconds);
            emptyUploadSeconds.push_back(empty.uploadSeconds);
            largeUploadSeconds.push_back(large.uploadSeconds);
            ratios.push_back(large.seconds / empty.seconds);
            uploadRatios.push_back(large.uploadSeconds / empty.uploadSeconds);
            emptyListings = std::max(emptyListings, empty.listings);
            largeListings = std::max(largeListings, large.listings);
        }
        state.SetBytesProcessed(state.iterations() * 2 * uploads * uploadSize);
        state.counters["empty_s"] = median(emptySeconds);
        state.counters["large_s"] = median(largeSeconds);
        state.counters["empty_uploads_s"] = median(emptyUploadSeconds);
        state.counters["large_uploads_s"] = median(largeUploadSeconds);
        state.counters["large/empty"] = median(ratios);
        state.counters["uploads_large/empty"] = median(uploadRatios);
        state.counters["listings_empty"] = emptyListings;
        state.counters["listings_large"] = largeListings;
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}
BENCHMARK(fortyUploadsIntoEmptyAndLargeFolder)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(4);

} // namespace

// The pane and the transfer queue hand their results over through the application's event loop.
int main(int argc, char** argv)
{
    return runBenchmarksIn<QCoreApplication>(argc, argv);
}
