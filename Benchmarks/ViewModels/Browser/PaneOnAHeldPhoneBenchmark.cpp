// What a user going on with a browser pane of an Android phone costs the phone while an upload holds it,
// over the simulated MTP phone with the real pane below its widgets (its view model and its preview
// driving) and the Android file service. The upload runs on the pool for long work, as the transfer
// queue runs it, held at its bytes by the phone until the user is done; then it ends.
//
// - eightyFolderOpenings: the pane shows DCIM (100 photos); the user opens Music (20 songs) and DCIM in
//   turn, 80 folders. Counted from the first opening until the pane shows the last folder and no work
//   is left: the phone's commands, its folder readings (GetObjectHandles) and descriptions
//   (GetObjectInfo), and listings_shown (the pane shows DCIM: 1). The commands include the end of the
//   upload itself (from the second iteration on it replaces the video the first one left, a few commands
//   more); the folder opened last costs one reading and 100 descriptions.
// - keyHeldThroughAHundredPreviews: the preview shows the first of the 100 photos; the down arrow, held,
//   moves it through the other 99 while the upload holds the phone. Counted once the preview shows the
//   last photo (or after waitForLastPreview, when it never does) and the pane has gone: photos_copied
//   (GetObject), and last_shown (1 when the preview reached the last photo).
//
// Every iteration starts with a new service and pane: nothing read or copied before is at hand.

#include "../../Support/BenchmarkMain.h"
#include "../../Support/BenchmarkPhone.h"

#include "Fixtures/RecordingPreviewPanel.h"
#include "Fixtures/SimulatedMTPResponder.h"
#include "Platform/Background.h"
#include "Services/Android/DeviceFileService.h"
#include "ViewModels/Browser/FileBrowserViewModel.h"
#include "ViewModels/Preview/BrowserQuickLook.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

constexpr int photos = 100;
constexpr int songs = 20;
constexpr int folderOpenings = 80;
// Long past what the last preview takes once the phone is free; reached only where it never comes.
constexpr std::chrono::seconds waitForLastPreview { 20 };

const QString dcimFolder = QStringLiteral("/sdcard/DCIM");
const QString musicFolder = QStringLiteral("/sdcard/Music");

// Handles events until condition() holds; false when the limit passed first.
bool handleEventsUntil(const std::function<bool()>& condition,
    std::chrono::steady_clock::duration limit = std::chrono::minutes(5))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

class HeldPhoneSetting {
public:
    HeldPhoneSetting()
    {
        if (!m_folder.isValid())
            throw std::runtime_error("no temporary folder");
        const std::uint32_t storage
            = m_phone.addStorage("Internal shared storage", 64'000'000'000, 32'000'000'000);
        const std::uint32_t dcim = m_phone.addFolder(storage, SimulatedMTPResponder::rootHandle, "DCIM");
        const std::uint32_t music = m_phone.addFolder(storage, SimulatedMTPResponder::rootHandle, "Music");
        for (int index = 0; index < photos; ++index)
            m_phone.addFile(
                storage, dcim, photoName(index).toStdString(), std::vector<std::uint8_t>(4096, 'p'));
        for (int index = 0; index < songs; ++index)
            m_phone.addFile(storage, music, "song_" + std::to_string(index) + ".mp3",
                std::vector<std::uint8_t>(4096, 's'));
        QFile local(m_folder.filePath("video.mp4"));
        if (!local.open(QIODevice::WriteOnly) || local.write("a long video") != 12)
            throw std::runtime_error("cannot write the local file");
    }

    static QString photoName(int index)
    {
        return QStringLiteral("IMG_%1.jpg").arg(index, 4, 10, QLatin1Char('0'));
    }

    // A new service and pane at DCIM, listed; the upload then holds the phone.
    void open()
    {
        ++m_round;
        DeviceFileService::Dependencies dependencies = benchmarkServiceDependencies(
            [this](const DeviceInfo&) -> std::shared_ptr<MTPTransportProtocol> {
                return m_phone.makeTransport();
            },
            m_folder.filePath(QStringLiteral("private-%1").arg(m_round)));
        m_service = std::make_unique<DeviceFileService>(std::move(dependencies));
        FileBrowserViewModel::Dependencies browsing;
        browsing.androidFiles = m_service.get();
        browsing.printLine = [](const QString&) {};
        browsing.privateRoot = m_folder.filePath(QStringLiteral("private-%1").arg(m_round));
        m_viewModel = std::make_unique<FileBrowserViewModel>(browsing);
        m_panel = std::make_unique<RecordingPreviewPanel>();
        m_quickLook = std::make_unique<BrowserQuickLook>(*m_viewModel, *m_panel);
        m_quickLook->attach();
        const QFuture<void> connecting = m_viewModel->connectAndroid(m_device, dcimFolder);
        if (!handleEventsUntil([&] { return connecting.isFinished(); })
            || m_viewModel->items().size() != photos)
            throw std::runtime_error("the pane did not list DCIM");
    }

    void holdPhoneWithAnUpload()
    {
        m_phone.holdCommand(
            [](const SimulatedMTPResponder::Command& command) {
                return command.code == rawValue(MTPOperationCode::sendObject);
            },
            SimulatedMTPResponder::HoldPoint::beforeAnswer);
        m_upload = runLongRunning(
            [service = m_service.get(), device = m_device, local = m_folder.filePath("video.mp4")] {
                service->uploadFile(local, QStringLiteral("/sdcard"), device);
            });
        if (!handleEventsUntil([&] { return m_phone.isHolding(); }))
            throw std::runtime_error("the upload did not reach the phone");
    }

    void endUpload()
    {
        m_phone.releaseHold();
        if (!handleEventsUntil([&] { return m_upload.isFinished(); }))
            throw std::runtime_error("the upload did not end");
    }

    // The pane goes (its window closed) and every piece of work that is left ends.
    void close()
    {
        m_quickLook.reset();
        m_panel.reset();
        m_viewModel.reset();
        longRunningPool().waitForDone();
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        m_service.reset();
    }

    std::size_t commandsSoFar() const { return m_phone.commands().size(); }
    // Of the phone's commands from `first` on, those of the operation.
    std::size_t commandsSince(std::size_t first, MTPOperationCode operation) const
    {
        const std::vector<SimulatedMTPResponder::Command> commands = m_phone.commands();
        std::size_t count = 0;
        for (std::size_t index = first; index < commands.size(); ++index)
            count += commands[index].code == rawValue(operation) ? 1 : 0;
        return count;
    }

    FileBrowserViewModel& viewModel() { return *m_viewModel; }
    BrowserQuickLook& quickLook() { return *m_quickLook; }
    const RecordingPreviewPanel& panel() const { return *m_panel; }

private:
    QTemporaryDir m_folder;
    SimulatedMTPResponder m_phone;
    const DeviceInfo m_device = benchmarkPhone();
    int m_round = 0;
    std::unique_ptr<DeviceFileService> m_service;
    std::unique_ptr<FileBrowserViewModel> m_viewModel;
    std::unique_ptr<RecordingPreviewPanel> m_panel;
    std::unique_ptr<BrowserQuickLook> m_quickLook;
    QFuture<void> m_upload;
};

HeldPhoneSetting& setting()
{
    static HeldPhoneSetting instance;
    return instance;
}

benchmark::Counter perIteration(double count)
{
    return benchmark::Counter(count, benchmark::Counter::kAvgIterations);
}

void eightyFolderOpenings(benchmark::State& state)
{
    HeldPhoneSetting& shared = setting();
    double commands = 0, readings = 0, descriptions = 0, shown = 0;
    try {
        for (auto _ : state) {
            state.PauseTiming();
            shared.open();
            shared.holdPhoneWithAnUpload();
            const std::size_t first = shared.commandsSoFar();
            state.ResumeTiming();
            QFuture<void> last;
            for (int opening = 0; opening < folderOpenings; ++opening) {
                last = shared.viewModel().navigateTo(opening % 2 == 0 ? musicFolder : dcimFolder, true);
                QCoreApplication::processEvents();
            }
            shared.endUpload();
            if (!handleEventsUntil([&] {
                    return last.isFinished() && shared.viewModel().listingsEnded().isFinished()
                        && longRunningPool().activeThreadCount() == 0;
                }))
                throw std::runtime_error("the listings did not end");
            state.PauseTiming();
            shown += shared.viewModel().currentPath() == dcimFolder
                && shared.viewModel().items().size() == photos;
            shared.close();
            commands += double(shared.commandsSoFar() - first);
            readings += double(shared.commandsSince(first, MTPOperationCode::getObjectHandles));
            descriptions += double(shared.commandsSince(first, MTPOperationCode::getObjectInfo));
            state.ResumeTiming();
        }
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    state.counters["commands"] = perIteration(commands);
    state.counters["folder_readings"] = perIteration(readings);
    state.counters["descriptions"] = perIteration(descriptions);
    state.counters["listings_shown"] = perIteration(shown);
}
BENCHMARK(eightyFolderOpenings)->Unit(benchmark::kMillisecond)->Iterations(3);

void keyHeldThroughAHundredPreviews(benchmark::State& state)
{
    HeldPhoneSetting& shared = setting();
    const QString lastPhoto = HeldPhoneSetting::photoName(photos - 1);
    double copied = 0, lastShown = 0;
    try {
        for (auto _ : state) {
            state.PauseTiming();
            shared.open();
            shared.viewModel().selectNextItem();
            shared.quickLook().performQuickLookForSelection();
            if (!handleEventsUntil(
                    [&] { return shared.panel().shown.value(0) == HeldPhoneSetting::photoName(0); }))
                throw std::runtime_error("the first preview did not show");
            shared.holdPhoneWithAnUpload();
            const std::size_t first = shared.commandsSoFar();
            state.ResumeTiming();
            for (int press = 1; press < photos; ++press) {
                shared.viewModel().selectNextItem();
                QCoreApplication::processEvents();
            }
            shared.endUpload();
            const bool reachedLast = handleEventsUntil(
                [&] { return !shared.panel().shown.isEmpty() && shared.panel().shown.last() == lastPhoto; },
                waitForLastPreview);
            state.PauseTiming();
            lastShown += reachedLast ? 1 : 0;
            shared.close();
            copied += double(shared.commandsSince(first, MTPOperationCode::getObject));
            state.ResumeTiming();
        }
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    state.counters["photos_copied"] = perIteration(copied);
    state.counters["last_shown"] = perIteration(lastShown);
}
BENCHMARK(keyHeldThroughAHundredPreviews)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

// The pane hands its results over through the application's event loop.
int main(int argc, char** argv)
{
    return runBenchmarksIn<QCoreApplication>(argc, argv);
}
