// What the record of temporaries costs a sync run: the first run of a pair of 5,000 small files (every
// file uploaded, or every file downloaded), and the run after it in which nothing changed, each made with
// the record and without it (as before the record existed: the backend is never handed one), in turns
// within one iteration, so that both see the same load on the machine. Reports each one's median time in
// seconds and their ratio (with / without), and the same of the fastest runs. A third benchmark times the
// record's own work for such a run.
//
// The pair runs over the simulated iPhone, whose container is served from a temporary folder over a
// local socket. The settings, the private and state folders (the record is kept in the latter) and the
// pair's computer folder are on a real disk: below $VELMORA_BENCHMARK_DISK, else /var/tmp; a folder on tmpfs
// is refused, since there a write to the disk costs nothing.

#include "../../Support/BenchmarkMain.h"

#include "Fixtures/SimulatedAppDevice.h"
#include "Services/Sync/SyncManager.h"
#include "Services/Sync/SyncTemporaryRecord.h"
#include "Services/Sync/iOSSyncBackend.h"
#include "Services/iOS/AFCClient.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <sys/vfs.h>
#include <vector>

namespace {

constexpr int fileCount = 5000;
constexpr long tmpfsMagic = 0x01021994;

// The backend of a sync run before the record existed: it keeps no record of its temporaries.
class UnrecordedBackend : public iOSSyncBackend {
public:
    using iOSSyncBackend::iOSSyncBackend;
    void useTemporaryRecord(std::shared_ptr<SyncTemporaryRecord>) override { }
};

QString diskFolder()
{
    const QString chosen = qEnvironmentVariable("VELMORA_BENCHMARK_DISK");
    return chosen.isEmpty() ? QStringLiteral("/var/tmp") : chosen;
}

bool isOnTmpfs(const QString& path)
{
    struct statfs info { };
    return ::statfs(QFile::encodeName(path).constData(), &info) == 0 && long(info.f_type) == tmpfsMagic;
}

// One pair over the simulated iPhone, into a device folder of its own, with its settings and private
// folder on the disk.
class PairSetting {
public:
    PairSetting(SimulatedAppDevice& device, const QString& remoteFolder, const QString& disk,
        const QString& localFolder, bool withRecord, SyncMode mode = SyncMode::toiPhone)
        : m_disk(disk + QStringLiteral("/velmora-benchmark-XXXXXX"))
        , m_device(device)
        , m_remoteFolder(remoteFolder)
    {
        m_device.container->makeFolder(remoteFolder);
        m_settings = std::make_unique<QSettings>(m_disk.filePath("settings.ini"), QSettings::IniFormat);
        m_manager = std::make_unique<SyncManager>(*m_settings);
        m_manager->setRunDependencies(SyncManager::RunDependencies {
            [this, withRecord](const DeviceInfo&, const SyncPair&) -> std::shared_ptr<SyncDeviceBackend> {
                if (withRecord)
                    return std::make_shared<iOSSyncBackend>(m_device.connect(), m_disk.filePath("private"));
                return std::make_shared<UnrecordedBackend>(m_device.connect(), m_disk.filePath("private"));
            },
            m_disk.filePath("private"), QStringLiteral("Bench"), SyncDownloadTarget::systemSteps(),
            m_disk.filePath("state") });
        SyncPair pair;
        pair.id = QUuid::createUuid();
        pair.deviceUDID = SimulatedAppDevice::udid;
        pair.deviceName = QStringLiteral("iPhone");
        pair.appBundleID = SimulatedAppDevice::bundleId;
        pair.appName = QStringLiteral("Notes");
        pair.remoteFolderPath = remoteFolder;
        pair.localFolderPath = localFolder;
        pair.syncMode = mode;
        m_manager->setSyncPairs({ pair });
        m_manager->saveSyncPairs();
        m_manager->macHostID();
    }
    ~PairSetting()
    {
        m_manager.reset();
        if (m_removesDeviceFolder)
            QDir(m_device.container->localPath(m_remoteFolder)).removeRecursively();
    }
    PairSetting(const PairSetting&) = delete;
    PairSetting& operator=(const PairSetting&) = delete;

    bool isValid() const { return m_disk.isValid(); }
    // The device folder stays when the pair goes (it is shared by the pairs of several runs).
    void keepDeviceFolder() { m_removesDeviceFolder = false; }

    // Seconds the run took; negative when it did not complete.
    double run()
    {
        DeviceInfo device;
        device.udid = SimulatedAppDevice::udid;
        device.platform = DevicePlatform::iOS;
        QElapsedTimer timer;
        timer.start();
        const QFuture<void> run = m_manager->syncPair(
            m_manager->syncPairs().value(0), [device] { return QList<DeviceInfo> { device }; }, {});
        while (!run.isFinished())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        return m_manager->syncPairs().value(0).status == SyncStatus::completed() ? seconds : -1;
    }

private:
    QTemporaryDir m_disk;
    SimulatedAppDevice& m_device;
    const QString m_remoteFolder;
    std::unique_ptr<QSettings> m_settings;
    std::unique_ptr<SyncManager> m_manager;
    bool m_removesDeviceFolder = true;
};

// A computer folder of fileCount small files in 50 folders, on the disk.
class LocalFolder {
public:
    explicit LocalFolder(const QString& disk)
        : m_folder(disk + QStringLiteral("/velmora-benchmark-XXXXXX"))
    {
        for (int index = 0; index < fileCount && m_folder.isValid(); ++index) {
            const QString folder = m_folder.filePath(QStringLiteral("Pair/Folder%1").arg(index % 50));
            if (index < 50)
                QDir().mkpath(folder);
            QFile file(folder + QStringLiteral("/note%1.txt").arg(index));
            if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray::number(index) + " small") <= 0)
                m_ok = false;
        }
    }
    bool isValid() const { return m_folder.isValid() && m_ok; }
    QString path() const { return m_folder.filePath("Pair"); }
    // The manifest of the last run goes, so that the next pair's run is a first run again.
    void forgetRuns() const { QFile::remove(path() + QStringLiteral("/.velmora.sync")); }

private:
    QTemporaryDir m_folder;
    bool m_ok = true;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double least(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

// Medians, and the fastest runs, which the load of other work on the machine stretches least.
void report(benchmark::State& state, const std::vector<double>& with, const std::vector<double>& without)
{
    state.counters["with_record_s"] = median(with);
    state.counters["without_record_s"] = median(without);
    state.counters["ratio"] = median(without) > 0 ? median(with) / median(without) : 0;
    state.counters["fastest_with_s"] = least(with);
    state.counters["fastest_without_s"] = least(without);
    state.counters["fastest_ratio"] = least(without) > 0 ? least(with) / least(without) : 0;
}

// Times the runs with the record and without it in turns, each first on every other iteration, so that
// both see the same load on the machine, and reports them. runOnce(withRecord) makes one run and answers
// its seconds, negative when it did not complete.
template <typename RunOnce> void timeInTurns(benchmark::State& state, RunOnce runOnce)
{
    std::vector<double> with, without;
    for (auto _ : state) {
        double total = 0;
        for (const bool withRecord : { state.iterations() % 2 == 0, state.iterations() % 2 != 0 }) {
            const double seconds = runOnce(withRecord);
            if (seconds < 0) {
                state.SkipWithError("the run did not complete");
                return;
            }
            (withRecord ? with : without).push_back(seconds);
            total += seconds;
        }
        state.SetIterationTime(total);
    }
    report(state, with, without);
}

bool usableDisk(benchmark::State& state)
{
    if (!QDir(diskFolder()).exists() || isOnTmpfs(diskFolder())) {
        state.SkipWithError("the benchmark folder is missing or on tmpfs: set VELMORA_BENCHMARK_DISK");
        return false;
    }
    return true;
}

// The first run of a new pair of 5,000 small files: every file is uploaded.
void firstRunOfAPair(benchmark::State& state)
{
    if (!usableDisk(state))
        return;
    const LocalFolder local(diskFolder());
    if (!local.isValid()) {
        state.SkipWithError("cannot write the computer folder");
        return;
    }
    SimulatedAppDevice device;
    int runs = 0;
    timeInTurns(state, [&](bool withRecord) {
        local.forgetRuns();
        PairSetting pair(
            device, QStringLiteral("/Documents/Run%1").arg(++runs), diskFolder(), local.path(), withRecord);
        const double seconds = pair.run();
        return pair.isValid() ? seconds : -1;
    });
}
BENCHMARK(firstRunOfAPair)->Iterations(7)->UseManualTime()->Unit(benchmark::kSecond);

// The first run of a new pair whose device folder holds 5,000 small files: every file is downloaded into
// an empty computer folder.
void firstRunOfAPairDownloading(benchmark::State& state)
{
    if (!usableDisk(state))
        return;
    SimulatedAppDevice device;
    const QString remoteFolder = QStringLiteral("/Documents/Phone");
    device.container->makeFolder(remoteFolder);
    for (int index = 0; index < fileCount; ++index) {
        const QString folder = remoteFolder + QStringLiteral("/Folder%1").arg(index % 50);
        if (index < 50)
            device.container->makeFolder(folder);
        device.container->writeFile(
            folder + QStringLiteral("/note%1.txt").arg(index), QByteArray::number(index) + " small");
    }
    timeInTurns(state, [&](bool withRecord) {
        const QTemporaryDir local(diskFolder() + QStringLiteral("/velmora-benchmark-XXXXXX"));
        PairSetting pair(
            device, remoteFolder, diskFolder(), local.filePath("Pair"), withRecord, SyncMode::toMac);
        pair.keepDeviceFolder();
        const double seconds = pair.run();
        // The next pair's run is a first run again.
        QFile::remove(device.container->localPath(remoteFolder + QStringLiteral("/.velmora.sync")));
        return local.isValid() && pair.isValid() ? seconds : -1;
    });
}
BENCHMARK(firstRunOfAPairDownloading)->Iterations(7)->UseManualTime()->Unit(benchmark::kSecond);

// The run after the first one, in which nothing changed: scans, manifests and no copy.
void runWithNoChange(benchmark::State& state)
{
    if (!usableDisk(state))
        return;
    const LocalFolder withLocal(diskFolder());
    const LocalFolder withoutLocal(diskFolder());
    if (!withLocal.isValid() || !withoutLocal.isValid()) {
        state.SkipWithError("cannot write the computer folders");
        return;
    }
    SimulatedAppDevice device;
    PairSetting withPair(device, QStringLiteral("/Documents/With"), diskFolder(), withLocal.path(), true);
    PairSetting withoutPair(
        device, QStringLiteral("/Documents/Without"), diskFolder(), withoutLocal.path(), false);
    if (withPair.run() < 0 || withoutPair.run() < 0) {
        state.SkipWithError("the first run did not complete");
        return;
    }
    timeInTurns(state, [&](bool withRecord) { return (withRecord ? withPair : withoutPair).run(); });
}
BENCHMARK(runWithNoChange)->Iterations(9)->UseManualTime()->Unit(benchmark::kSecond);

// The record's own share of a first run of fileCount files, without the device: the look for earlier
// records after the scan, a name given, noted and forgotten per upload, and the end of the run.
void recordOfAFirstRun(benchmark::State& state)
{
    if (!usableDisk(state))
        return;
    const QTemporaryDir disk(diskFolder() + QStringLiteral("/velmora-benchmark-XXXXXX"));
    int writes = 0;
    for (auto _ : state) {
        SyncTemporaryRecord record(disk.filePath("private"), disk.filePath("state"),
            disk.filePath("settings.ini"), QSettings::IniFormat, QStringLiteral("PAIR"));
        record.removeLeftBehind(QStringLiteral("/Documents"), {}, [](const QString&) {});
        for (int index = 0; index < fileCount; ++index) {
            const QString path = QStringLiteral("/Documents/Folder%1/").arg(index % 50) + record.newName();
            record.note(path);
            record.forget(path);
        }
        record.end();
        writes = record.writes();
    }
    state.counters["writes"] = writes;
}
BENCHMARK(recordOfAFirstRun)->Unit(benchmark::kMillisecond);

} // namespace

// The runs report their ends through the application's event loop.
int main(int argc, char** argv)
{
    return runBenchmarksIn<QCoreApplication>(argc, argv);
}
