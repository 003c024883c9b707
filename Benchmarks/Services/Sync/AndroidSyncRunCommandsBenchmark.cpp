// Counts what the first sync run of a new pair of 1,000 small files in one folder costs an Android
// phone, and times it: once downloading them all (they are on the phone only), once uploading them all
// (on the computer only), and once moving them all to the computer out of the phone's Camera folder
// inside the pair's folder ("Move to Computer", which removes each from the phone and then the folder it
// empties), and once moving them all to the phone out of the computer's Camera folder ("Move to
// Android", which removes each from the computer and then the folder it empties). Over MTP the cost is in commands (a round trip on the USB bus each); over the adb tool in
// runs of the tool and, among them, listings of a folder.
//
// The phone is the simulated MTP phone on in-memory transports, or the fake adb tool playing a phone on
// a temporary folder; the computer's folder is a temporary folder. Counters per run: over MTP commands,
// GetObjectInfo and GetObjectHandles among them, and the commands of one listing of the folder for
// comparison; over adb tool runs and listings.

#include "../../Support/BenchmarkMain.h"
#include "../../Support/BenchmarkPhone.h"
#include "../../Support/CommandCountingTransport.h"

#include "Fixtures/FakeADB.h"
#include "Fixtures/SimulatedMTPResponder.h"
#include "Services/Android/DeviceFileService.h"
#include "Services/Sync/AndroidSyncBackend.h"
#include "Services/Sync/SyncManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int fileCount = 1000;

// moveDown: to the computer, in "Move to Computer" mode, out of the phone's subfolder Camera; moveUp: to
// the phone, in "Move to Android" mode, out of the computer's subfolder Camera.
enum class Direction { down, up, moveDown, moveUp };

const QString subfolder = QStringLiteral("Camera");

// The folder of a run's files in a pair's folder: the subfolder when they are moved.
QString filesIn(const QString& pairFolder, Direction direction)
{
    return direction == Direction::moveDown || direction == Direction::moveUp
        ? pairFolder + QLatin1Char('/') + subfolder
        : pairFolder;
}

// Whether the run's files start on the computer.
bool startsOnComputer(Direction direction)
{
    return direction == Direction::up || direction == Direction::moveUp;
}

// The files the computer holds once the run is done.
int expectedOnComputer(Direction direction)
{
    return direction == Direction::moveUp ? 0 : fileCount;
}

QByteArray contentOf(int index)
{
    return QByteArray::number(index) + " small file";
}

// One new pair between a new computer folder and the phone folder remoteFolder, run as the sync menu
// runs it.
class PairRun {
public:
    PairRun(DeviceFileService& service, const DeviceInfo& device, const QString& remoteFolder,
        Direction direction)
        : m_device(device)
        , m_direction(direction)
    {
        m_settings = std::make_unique<QSettings>(m_folder.filePath("settings.ini"), QSettings::IniFormat);
        m_manager = std::make_unique<SyncManager>(*m_settings);
        m_manager->setRunDependencies(SyncManager::RunDependencies {
            [this, &service](const DeviceInfo&, const SyncPair&) -> std::shared_ptr<SyncDeviceBackend> {
                return std::make_shared<AndroidSyncBackend>(m_device, service, m_folder.filePath("private"));
            },
            m_folder.filePath("private"), QStringLiteral("Bench") });
        SyncPair pair;
        pair.id = QUuid::createUuid();
        pair.deviceUDID = device.udid;
        pair.deviceName = QStringLiteral("Pixel");
        pair.appBundleID = SyncPair::deviceStorageBundleID;
        pair.appName = QStringLiteral("Pixel");
        pair.remoteFolderPath = remoteFolder;
        pair.localFolderPath = localFolder();
        if (direction == Direction::moveDown) {
            pair.syncMode = SyncMode::toMac;
            pair.moveFilesEnabled = true;
        } else if (direction == Direction::moveUp) {
            pair.syncMode = SyncMode::toiPhone;
            pair.moveFilesEnabled = true;
        }
        m_manager->setSyncPairs({ pair });
        m_manager->saveSyncPairs();
        m_manager->macHostID();
        QDir().mkpath(localFolder());
    }

    QString localFolder() const { return m_folder.filePath("Pair"); }
    bool writeLocalFiles() const
    {
        const QString folder = filesIn(localFolder(), m_direction);
        if (!QDir().mkpath(folder))
            return false;
        for (int index = 0; index < fileCount; ++index) {
            QFile file(folder + QStringLiteral("/IMG_%1.jpg").arg(index));
            if (!file.open(QIODevice::WriteOnly) || file.write(contentOf(index)) <= 0)
                return false;
        }
        return true;
    }
    int localFileCount() const
    {
        return int(
            QDir(filesIn(localFolder(), m_direction)).entryList(QDir::Files | QDir::NoDotAndDotDot).size());
    }

    // True when the run completed.
    bool run()
    {
        const QFuture<void> run = m_manager->syncPair(
            m_manager->syncPairs().value(0), [this] { return QList<DeviceInfo> { m_device }; }, {});
        while (!run.isFinished())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return m_manager->syncPairs().value(0).status == SyncStatus::completed();
    }

private:
    DeviceInfo m_device;
    Direction m_direction;
    QTemporaryDir m_folder;
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<SyncManager> m_manager;
};

// ---- MTP ----

struct MTPSetting {
    MTPSetting()
    {
        storage = phone.addStorage("Internal shared storage", 64'000'000'000, 32'000'000'000);
        service = std::make_unique<DeviceFileService>(benchmarkServiceDependencies(
            [this](const DeviceInfo&) -> std::shared_ptr<MTPTransportProtocol> {
                auto transport = std::make_shared<CommandCountingTransport>(tally);
                phone.attach(transport);
                return transport;
            },
            folder.filePath("private")));
    }

    QTemporaryDir folder;
    SimulatedMTPResponder phone;
    std::uint32_t storage = 0;
    std::shared_ptr<CommandTally> tally = std::make_shared<CommandTally>();
    std::unique_ptr<DeviceFileService> service;
    int pairs = 0;
};

void firstRunOverMTP(benchmark::State& state, Direction direction)
{
    MTPSetting setting;
    const DeviceInfo device = benchmarkPhone(ProtocolMode::mtp);
    CommandTally::Counts counted;
    CommandTally::Counts listing;
    double seconds = 0;
    for (auto _ : state) {
        const QString name = QStringLiteral("Pair%1").arg(++setting.pairs);
        const std::uint32_t folder
            = setting.phone.addFolder(setting.storage, SimulatedMTPResponder::rootHandle, name.toStdString());
        PairRun pair(*setting.service, device, "/sdcard/" + name, direction);
        if (!startsOnComputer(direction)) {
            const std::uint32_t files = direction == Direction::moveDown
                ? setting.phone.addFolder(setting.storage, folder, subfolder.toStdString())
                : folder;
            for (int index = 0; index < fileCount; ++index) {
                const QByteArray bytes = contentOf(index);
                setting.phone.addFile(setting.storage, files, "IMG_" + std::to_string(index) + ".jpg",
                    std::vector<std::uint8_t>(bytes.begin(), bytes.end()), std::chrono::system_clock::now());
            }
        } else if (!pair.writeLocalFiles()) {
            state.SkipWithError("cannot write the computer's files");
            return;
        }
        const CommandTally::Counts before = setting.tally->counts();
        QElapsedTimer timer;
        timer.start();
        const bool completed = pair.run();
        const double runSeconds = double(timer.nsecsElapsed()) / 1e9;
        seconds += runSeconds;
        state.SetIterationTime(runSeconds);
        counted += setting.tally->counts() - before;
        // Moved off the phone: it keeps the manifest alone; else every file besides.
        const std::optional<std::uint32_t> filesFolder = direction == Direction::moveUp
            ? setting.phone.find(setting.storage, filesIn(name, direction).toStdString())
            : std::optional(folder);
        const std::size_t onPhone = filesFolder ? setting.phone.children(setting.storage, *filesFolder).size() : 0;
        if (!completed || pair.localFileCount() != expectedOnComputer(direction)
            || (direction == Direction::moveDown ? onPhone != 1 : onPhone < std::size_t(fileCount))) {
            state.SkipWithError("the run did not complete");
            return;
        }
        const CommandTally::Counts beforeListing = setting.tally->counts();
        setting.service->listDirectory("/sdcard/" + name, device);
        listing += setting.tally->counts() - beforeListing;
    }
    const auto perRun = [](std::uint64_t count) {
        return benchmark::Counter(double(count), benchmark::Counter::kAvgIterations);
    };
    state.counters["commands"] = perRun(counted.total);
    state.counters["GetObjectInfo"] = perRun(counted.objectInfos);
    state.counters["GetObjectHandles"] = perRun(counted.handleLists);
    state.counters["commandsPerFile"]
        = benchmark::Counter(double(counted.total) / fileCount, benchmark::Counter::kAvgIterations);
    state.counters["listingCommands"] = perRun(listing.total);
    benchmark::DoNotOptimize(seconds);
}

void firstRunDownloadingOverMTP(benchmark::State& state)
{
    firstRunOverMTP(state, Direction::down);
}
BENCHMARK(firstRunDownloadingOverMTP)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void firstRunUploadingOverMTP(benchmark::State& state)
{
    firstRunOverMTP(state, Direction::up);
}
BENCHMARK(firstRunUploadingOverMTP)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void moveToComputerOutOfASubfolderOverMTP(benchmark::State& state)
{
    firstRunOverMTP(state, Direction::moveDown);
}
BENCHMARK(moveToComputerOutOfASubfolderOverMTP)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void moveToAndroidOutOfASubfolderOverMTP(benchmark::State& state)
{
    firstRunOverMTP(state, Direction::moveUp);
}
BENCHMARK(moveToAndroidOutOfASubfolderOverMTP)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// ---- adb ----

void firstRunOverADB(benchmark::State& state, Direction direction)
{
    FakeADB fake;
    QTemporaryDir folder;
    DeviceFileService service(benchmarkServiceDependencies(
        [](const DeviceInfo&) -> std::shared_ptr<MTPTransportProtocol> { return nullptr; },
        folder.filePath("private"), fake.adbPath()));
    const DeviceInfo device = benchmarkPhone(ProtocolMode::adbTurbo);
    double runs = 0, listings = 0;
    int pairs = 0;
    for (auto _ : state) {
        const QString name = QStringLiteral("Pair%1").arg(++pairs);
        if (!fake.isValid() || !fake.makeFolder(name)) {
            state.SkipWithError("the fake adb tool is not there");
            return;
        }
        PairRun pair(service, device, "/sdcard/" + name, direction);
        if (!startsOnComputer(direction)) {
            const QString files = filesIn(name, direction);
            for (int index = 0; index < fileCount; ++index)
                fake.writeFile(files + QStringLiteral("/IMG_%1.jpg").arg(index), contentOf(index));
        } else if (!pair.writeLocalFiles()) {
            state.SkipWithError("cannot write the computer's files");
            return;
        }
        fake.clearInvocations();
        QElapsedTimer timer;
        timer.start();
        const bool completed = pair.run();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        const QList<QStringList> invocations = fake.invocations();
        runs += invocations.size();
        for (const QStringList& arguments : invocations)
            listings += arguments.size() >= 2 && arguments[0] == "shell" && arguments[1].contains("ls -la ");
        const QString filesFolder = direction == Direction::moveUp ? filesIn(name, direction) : name;
        const QStringList onPhone = QDir(fake.storageFilePath(filesFolder))
                                        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        if (!completed || pair.localFileCount() != expectedOnComputer(direction)
            || (direction == Direction::moveDown ? onPhone != QStringList { ".velmora.sync" }
                                                 : onPhone.size() < fileCount)) {
            state.SkipWithError("the run did not complete");
            return;
        }
    }
    state.counters["toolRuns"] = benchmark::Counter(runs, benchmark::Counter::kAvgIterations);
    state.counters["listings"] = benchmark::Counter(listings, benchmark::Counter::kAvgIterations);
}

void firstRunDownloadingOverADB(benchmark::State& state)
{
    firstRunOverADB(state, Direction::down);
}
BENCHMARK(firstRunDownloadingOverADB)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void firstRunUploadingOverADB(benchmark::State& state)
{
    firstRunOverADB(state, Direction::up);
}
BENCHMARK(firstRunUploadingOverADB)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void moveToComputerOutOfASubfolderOverADB(benchmark::State& state)
{
    firstRunOverADB(state, Direction::moveDown);
}
BENCHMARK(moveToComputerOutOfASubfolderOverADB)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

// The runs report their ends through the application's event loop.
int main(int argc, char** argv)
{
    return runBenchmarksIn<QCoreApplication>(argc, argv);
}
