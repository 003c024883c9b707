// Counts the commands that MTP uploads of small new files into a folder of 10,000 entries cost the
// phone, through the Android file service as the transfer queue runs them one after another, and times
// them. A command is a round trip on the USB bus: a phone answers a few hundred to a few thousand a
// second, so the counts, not the times on the simulated phone, are what a user waits for.
//
// - oneUploadIntoAFolderNotReadYet: the first use of the folder since the phone was plugged in.
// - oneUploadIntoAListedFolder: the folder the browser pane has just listed.
// - dropOfTwentyFiles: twenty files dropped together onto the folder, not read yet.
//
// Counters per iteration: commands, GetObjectInfo and GetObjectHandles among them. Every iteration works
// with a new service (nothing remembered from the one before) on names the folder does not hold.

#include "../../Support/BenchmarkPhone.h"
#include "../../Support/CommandCountingTransport.h"

#include "Fixtures/SimulatedMTPResponder.h"
#include "Services/Android/DeviceFileService.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

constexpr int folderEntries = 10000;
constexpr int droppedFiles = 20;

struct UploadSetting {
    UploadSetting()
    {
        storage = phone.addStorage("Internal shared storage", 64'000'000'000, 32'000'000'000);
        dcim = phone.addFolder(storage, SimulatedMTPResponder::rootHandle, "DCIM");
        const std::uint32_t camera = phone.addFolder(storage, dcim, "Camera");
        const auto date = std::chrono::system_clock::now() - std::chrono::hours(24);
        for (int i = 0; i < folderEntries; ++i)
            phone.addFile(storage, camera, "IMG_" + std::to_string(20240000 + i) + ".jpg",
                std::vector<std::uint8_t>(16, 'x'), date);
    }

    // A service as the application has it after the phone was plugged in: nothing read yet.
    std::unique_ptr<DeviceFileService> freshService()
    {
        return std::make_unique<DeviceFileService>(benchmarkServiceDependencies(
            [this](const DeviceInfo&) -> std::shared_ptr<MTPTransportProtocol> {
                auto transport = std::make_shared<CommandCountingTransport>(tally);
                phone.attach(transport);
                return transport;
            },
            folder.filePath("private")));
    }

    // A small local file under a name the phone's folder does not hold.
    QString localFile()
    {
        const QString path = folder.filePath(QStringLiteral("local/PXL_%1.jpg").arg(++made));
        QDir().mkpath(folder.filePath("local"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write("jpeg bytes") != 10)
            throw std::runtime_error("cannot write the local file");
        return path;
    }

    QTemporaryDir folder;
    SimulatedMTPResponder phone;
    std::uint32_t storage = 0, dcim = 0;
    const DeviceInfo device = benchmarkPhone();
    std::shared_ptr<CommandTally> tally = std::make_shared<CommandTally>();
    int made = 0;
};

UploadSetting& setting()
{
    static UploadSetting instance;
    return instance;
}

const QString cameraFolder = QStringLiteral("/sdcard/DCIM/Camera");

void report(benchmark::State& state, const CommandTally::Counts& counted)
{
    const auto perIteration = [](std::uint64_t count) {
        return benchmark::Counter(double(count), benchmark::Counter::kAvgIterations);
    };
    state.counters["commands"] = perIteration(counted.total);
    state.counters["GetObjectInfo"] = perIteration(counted.objectInfos);
    state.counters["GetObjectHandles"] = perIteration(counted.handleLists);
}

// Uploads `files` new files one after another, as the transfer queue runs a drop, with a new service;
// listedFirst: the folder is listed first, as the browser pane showing it did, and that is not counted.
void uploadNewFiles(benchmark::State& state, int files, bool listedFirst)
{
    UploadSetting& shared = setting();
    CommandTally::Counts counted;
    for (auto _ : state) {
        state.PauseTiming();
        const std::unique_ptr<DeviceFileService> service = shared.freshService();
        QStringList locals;
        for (int i = 0; i < files; ++i)
            locals.append(shared.localFile());
        if (listedFirst && service->listDirectory(cameraFolder, shared.device).size() < folderEntries) {
            state.SkipWithError("the folder could not be listed");
            return;
        }
        const CommandTally::Counts before = shared.tally->counts();
        state.ResumeTiming();
        for (const QString& local : locals)
            service->uploadFile(local, cameraFolder, shared.device);
        state.PauseTiming();
        counted += shared.tally->counts() - before;
        for (const QString& local : locals)
            QFile::remove(local);
        state.ResumeTiming();
    }
    report(state, counted);
}

void oneUploadIntoAFolderNotReadYet(benchmark::State& state)
{
    uploadNewFiles(state, 1, false);
}
BENCHMARK(oneUploadIntoAFolderNotReadYet)->Unit(benchmark::kMillisecond)->Iterations(5);

void oneUploadIntoAListedFolder(benchmark::State& state)
{
    uploadNewFiles(state, 1, true);
}
BENCHMARK(oneUploadIntoAListedFolder)->Unit(benchmark::kMillisecond)->Iterations(5);

void dropOfTwentyFiles(benchmark::State& state)
{
    uploadNewFiles(state, droppedFiles, false);
}
BENCHMARK(dropOfTwentyFiles)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
