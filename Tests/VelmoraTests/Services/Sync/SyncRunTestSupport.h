/*
 * Shared helpers for sync run tests: dates on whole minutes, byte patterns, file listings, and a
 * DeviceSide interface with one implementation per device peer. A test makes a side, builds a
 * SyncPair over it with pairOver(), and the run reaches the device through openBackend(), while
 * the test changes the device's files directly as the phone's user would. The hold methods stop a
 * run at a chosen step; runWhileHeld() waits for the hold, makes a change, then calls release().
 * ObservedBackend wraps a real backend to number uploads and downloads, drop uploads or alter
 * first downloads.
 */
#pragma once

#include "Fixtures/EventWait.h"
#include "Fixtures/FakeADB.h"
#include "Fixtures/SimulatedAppDevice.h"
#include "Fixtures/SyncPrinting.h"
#include "Fixtures/TemporarySettings.h"
#include "Services/AppNotifications.h"
#include "Services/Sync/AndroidSyncBackend.h"
#include "Services/Sync/SyncManager.h"
#include "Services/Sync/iOSSyncBackend.h"
#include "Services/iOS/AFCClient.h"
#include "VelmoraTests/Services/Android/DeviceFileServiceTestSupport.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace SyncRunTesting {

// A day in the past, on a whole minute: the adb tool lists dates to the minute.
inline QDateTime past(qint64 minutes = 0)
{
    // A fixed UTC instant at 08:00 moved by whole minutes, so the result never depends on the
    // clock and always falls on a whole minute.
    return QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC).addSecs(minutes * 60);
}

// Later than any copy a run makes now, on a whole minute.
inline QDateTime later(qint64 minutes)
{
    // Seconds and milliseconds of now are dropped before adding: at 10:17:42 with minutes 2 the
    // result is 10:19:00, so minutes must be at least 1 for a time after now.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    return QDateTime(now.date(), QTime(now.time().hour(), now.time().minute()), Qt::UTC)
        .addSecs(minutes * 60);
}

inline QByteArray pattern(qint64 size, char first = 'a')
{
    // Left uninitialised because the loop sets every byte.
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 index = 0; index < size; ++index)
        bytes[index] = char(first + index % 23);
    return bytes;
}

inline void setModified(const QString& path, const QDateTime& date)
{
    QFile file(path);
    // Append mode opens the existing file without truncating or changing its content; setFileTime
    // needs an open file.
    ASSERT_TRUE(file.open(QIODevice::Append));
    ASSERT_TRUE(file.setFileTime(date, QFileDevice::FileModificationTime));
}

// The relative paths of the files below folder that take part in a sync, sorted.
inline QStringList visibleFilesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator walk(
        folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString relative = QDir(folder).relativeFilePath(walk.next());
        // A path is skipped when the file or any folder on the way starts with a dot: ".velmora-x"
        // and "a/.cache/b" are left out, "a/b.txt" stays.
        if (!relative.startsWith('.') && !relative.contains("/."))
            files.append(relative);
    }
    files.sort();
    return files;
}

inline std::optional<QByteArray> readFile(const QString& path)
{
    QFile file(path);
    // nullopt tells a file that is missing or cannot be opened apart from one that is empty.
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// The device side of a pair as a test sees it: the simulated peer's own files, and backends that reach
// it as the application does.
class DeviceSide {
public:
    virtual ~DeviceSide() = default;
    virtual DeviceInfo device() const = 0;
    virtual QString remoteRoot() const = 0;
    // Called on the run's thread.
    virtual std::shared_ptr<SyncDeviceBackend> openBackend() = 0;
    // What the phone's own user does.
    virtual void write(const QString& relativePath, const QByteArray& bytes, const QDateTime& modified) = 0;
    // A folder, with any missing folders above it; it holds nothing.
    virtual void makeFolder(const QString& relativePath) = 0;
    virtual void remove(const QString& relativePath) = 0;
    // A new name for the file or folder in its own folder.
    virtual void rename(const QString& relativePath, const QString& newName) = 0;
    virtual std::optional<QByteArray> read(const QString& relativePath) const = 0;
    // The modification date the phone itself keeps for the file.
    virtual QDateTime modified(const QString& relativePath) const = 0;
    virtual QStringList visibleFiles() const = 0;
    virtual bool holdsFolder(const QString& relativePath) const = 0;
    // The peer cuts the next upload short.
    virtual void failNextUpload() = 0;
    virtual void clearFaults() = 0;
    // The peer holds the run until release(): at the next upload once its bytes are on the way, at the
    // download of relativePath once it has begun, or at the removal of the folder relativeFolder once
    // the run has found it empty.
    virtual void holdNextUpload() = 0;
    virtual void holdDownloadOf(const QString& relativePath) = 0;
    virtual void holdRemovalOf(const QString& relativeFolder) = 0;
    virtual bool isHolding() const = 0;
    virtual void release() = 0;
    // The hidden temporary files of copies in the pair's device folder.
    virtual QStringList temporaryFiles() const = 0;

    // Reads the manifest file from the side's own storage, not through a backend.
    std::optional<SyncManifest> manifest() const
    {
        const std::optional<QByteArray> bytes = read(SyncManifest::fileName);
        if (!bytes)
            return std::nullopt;
        // Any std::exception from decoding yields nullopt, the same as a missing manifest.
        try {
            return SyncManifest::decode(*bytes);
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
};

class iOSSide : public DeviceSide {
public:
    explicit iOSSide(QString privateRoot)
        : m_privateRoot(std::move(privateRoot))
    {
        // The documents folder exists from the start, so remoteRoot() names a folder present
        // before the first run.
        m_device.container->makeFolder("/Documents");
    }

    DeviceInfo device() const override
    {
        DeviceInfo info;
        info.udid = SimulatedAppDevice::udid;
        info.platform = DevicePlatform::iOS;
        info.deviceName = QStringLiteral("Anna's iPhone");
        return info;
    }
    QString remoteRoot() const override { return QStringLiteral("/Documents"); }
    std::shared_ptr<SyncDeviceBackend> openBackend() override
    {
        // Each call connects to the simulated device anew.
        return std::make_shared<iOSSyncBackend>(m_device.connect(), m_privateRoot);
    }
    void write(const QString& relativePath, const QByteArray& bytes, const QDateTime& modified) override
    {
        m_device.container->writeFile("/Documents/" + relativePath, bytes);
        // path() maps the device path to the host file behind the container, so the date is set on
        // that file directly.
        setModified(path(relativePath), modified);
    }
    void makeFolder(const QString& relativePath) override
    {
        m_device.container->makeFolder("/Documents/" + relativePath);
    }
    void remove(const QString& relativePath) override { ASSERT_TRUE(QFile::remove(path(relativePath))); }
    void rename(const QString& relativePath, const QString& newName) override
    {
        const QFileInfo item(path(relativePath));
        ASSERT_TRUE(QDir().rename(item.filePath(), item.dir().filePath(newName)));
    }
    std::optional<QByteArray> read(const QString& relativePath) const override
    {
        return readFile(path(relativePath));
    }
    QDateTime modified(const QString& relativePath) const override
    {
        return QFileInfo(path(relativePath)).lastModified().toUTC();
    }
    QStringList visibleFiles() const override
    {
        return visibleFilesBelow(m_device.container->localPath("/Documents"));
    }
    bool holdsFolder(const QString& relativePath) const override
    {
        return QFileInfo(path(relativePath)).isDir();
    }
    void failNextUpload() override
    {
        m_device.container->changeFaults([](SimulatedAFCFaults& faults) {
            faults.writeFailures["/Documents/"] = { AFCClient::chunkSize };
        });
    }
    void clearFaults() override
    {
        // Replaces every fault with a default, including vanishAfterBytes and any refused listing.
        m_device.container->changeFaults([](SimulatedAFCFaults& faults) { faults = SimulatedAFCFaults(); });
    }
    void holdNextUpload() override { m_device.container->holdNext("FileWrite", "/Documents/"); }
    void holdDownloadOf(const QString& relativePath) override
    {
        m_device.container->holdNext("FileRead", "/Documents/" + relativePath);
    }
    void holdRemovalOf(const QString& relativeFolder) override
    {
        m_device.container->holdNext("RemovePath", "/Documents/" + relativeFolder);
    }
    bool isHolding() const override { return m_device.container->isHolding(); }
    void release() override { m_device.container->releaseRead(); }
    QStringList temporaryFiles() const override
    {
        return QDir(m_device.container->localPath("/Documents"))
            .entryList({ ".velmora-*" }, QDir::Files | QDir::Hidden);
    }
    // The phone is unplugged once this many bytes of file data have gone through.
    void detachAfterBytes(qint64 bytes)
    {
        m_device.container->changeFaults(
            [bytes](SimulatedAFCFaults& faults) { faults.vanishAfterBytes = bytes; });
    }
    // The phone unplugged by detachAfterBytes() is plugged in again.
    void plugInAgain()
    {
        // Faults are cleared first so the device does not vanish again after the same byte count;
        // it is attached again only when the simulator no longer has it.
        clearFaults();
        if (!m_device.simulator.isAttached(SimulatedAppDevice::udid))
            m_device.simulator.attach(SimulatedDeviceProfile::withUdid(SimulatedAppDevice::udid));
    }
    // The names of the hidden files directly in the pair's folder, sorted.
    QStringList hiddenFiles() const
    {
        // With an empty relative path, path() names the documents folder itself; entryList also
        // returns names without a leading dot, which the next line removes.
        QStringList names = QDir(path(QString())).entryList(QDir::Files | QDir::Hidden | QDir::System);
        names.removeIf([](const QString& name) { return !name.startsWith('.'); });
        return names;
    }
    // The app container itself, for faults of its own.
    SimulatedAFCServer& container() { return *m_device.container; }
    // As many app containers do: the root cannot be listed, its documents folder can.
    void refuseRootListing()
    {
        m_device.container->changeFaults([](SimulatedAFCFaults& faults) {
            faults.listingStatuses["/"] = SimulatedAFCFaults::permissionDenied;
        });
    }

private:
    QString path(const QString& relativePath) const
    {
        return m_device.container->localPath("/Documents/" + relativePath);
    }

    SimulatedAppDevice m_device;
    QString m_privateRoot;
};

class ADBSide : public DeviceSide {
public:
    // dependencies: the service's, given the locator of the fake tool.
    ADBSide(const std::function<DeviceFileService::Dependencies(ADBToolLocator)>& dependencies,
        QString privateRoot)
        : m_service(dependencies(ADBToolLocator(QStringList { m_fake.adbPath() })))
        , m_privateRoot(std::move(privateRoot))
    {
        EXPECT_TRUE(m_fake.isValid());
        // "Pair" in the fake's storage is the folder that remoteRoot() names as /sdcard/Pair.
        EXPECT_TRUE(m_fake.makeFolder("Pair"));
    }

    DeviceInfo device() const override
    {
        return DeviceFileServiceTesting::androidDevice(ProtocolMode::adbTurbo);
    }
    QString remoteRoot() const override { return QStringLiteral("/sdcard/Pair"); }
    std::shared_ptr<SyncDeviceBackend> openBackend() override
    {
        return std::make_shared<AndroidSyncBackend>(device(), m_service, m_privateRoot);
    }
    void write(const QString& relativePath, const QByteArray& bytes, const QDateTime& modified) override
    {
        ASSERT_TRUE(m_fake.writeFile("Pair/" + relativePath, bytes));
        setModified(m_fake.storageFilePath("Pair/" + relativePath), modified);
    }
    void makeFolder(const QString& relativePath) override
    {
        ASSERT_TRUE(m_fake.makeFolder("Pair/" + relativePath));
    }
    void remove(const QString& relativePath) override
    {
        ASSERT_TRUE(QFile::remove(m_fake.storageFilePath("Pair/" + relativePath)));
    }
    void rename(const QString& relativePath, const QString& newName) override
    {
        const QFileInfo item(m_fake.storageFilePath("Pair/" + relativePath));
        ASSERT_TRUE(QDir().rename(item.filePath(), item.dir().filePath(newName)));
    }
    std::optional<QByteArray> read(const QString& relativePath) const override
    {
        return readFile(m_fake.storageFilePath("Pair/" + relativePath));
    }
    QDateTime modified(const QString& relativePath) const override
    {
        return QFileInfo(m_fake.storageFilePath("Pair/" + relativePath)).lastModified().toUTC();
    }
    QStringList visibleFiles() const override { return visibleFilesBelow(m_fake.storageFilePath("Pair")); }
    bool holdsFolder(const QString& relativePath) const override
    {
        return QFileInfo(m_fake.storageFilePath("Pair/" + relativePath)).isDir();
    }
    void failNextUpload() override { m_fake.setTransferInterruption(1000, 0, 1); }
    void clearFaults() override { m_fake.setTransferInterruption(std::nullopt); }
    // Holds are matched on the text of the tool's command; "push " matches the next push, whatever
    // its path.
    void holdNextUpload() override { m_fake.holdNext("push "); }
    void holdDownloadOf(const QString& relativePath) override
    {
        // The trailing space ends the remote path, so a path that only begins with it, such as
        // a.txt.bak for a.txt, does not match.
        m_fake.holdNext("pull " + remoteRoot() + "/" + relativePath + " ");
    }
    void holdRemovalOf(const QString& relativeFolder) override
    {
        // The pattern gives the folder path inside single quotes.
        m_fake.holdNext("shell rmdir '" + remoteRoot() + "/" + relativeFolder + "'");
    }
    bool isHolding() const override { return m_fake.isHolding(); }
    void release() override { m_fake.release(); }
    QStringList temporaryFiles() const override
    {
        return QDir(m_fake.storageFilePath("Pair")).entryList({ ".velmora-*" }, QDir::Files | QDir::Hidden);
    }
    // The zone in which the phone's ls prints local times (FakeADB::setPhoneTimeZone()).
    void setPhoneTimeZone(const QString& zone) { m_fake.setPhoneTimeZone(zone); }
    // The played tool and phone, for faults of their own.
    FakeADB& fake() { return m_fake; }

private:
    FakeADB m_fake; // first: the service looks for it when made
    DeviceFileService m_service;
    QString m_privateRoot;
};

class MTPSide : public DeviceSide {
public:
    MTPSide(SimulatedMTPResponder& phone, DeviceFileService::Dependencies dependencies, QString privateRoot)
        : m_phone(phone)
        , m_service(std::move(dependencies))
        , m_privateRoot(std::move(privateRoot))
    {
        // One storage with a Pair folder at its root; both handles are kept for every later
        // lookup.
        m_storage = m_phone.addStorage("Internal shared storage", 64'000'000'000, 32'000'000'000);
        m_pair = m_phone.addFolder(m_storage, SimulatedMTPResponder::rootHandle, "Pair");
    }

    DeviceInfo device() const override { return DeviceFileServiceTesting::androidDevice(ProtocolMode::mtp); }
    QString remoteRoot() const override { return QStringLiteral("/sdcard/Pair"); }
    std::shared_ptr<SyncDeviceBackend> openBackend() override
    {
        return std::make_shared<AndroidSyncBackend>(device(), m_service, m_privateRoot);
    }
    void write(const QString& relativePath, const QByteArray& bytes, const QDateTime& modified) override
    {
        const std::vector<std::uint8_t> content(bytes.begin(), bytes.end());
        // The date is kept to whole seconds: any milliseconds in modified are dropped.
        const auto date
            = std::chrono::system_clock::time_point(std::chrono::seconds(modified.toSecsSinceEpoch()));
        // An existing file is changed in place and keeps its handle; otherwise the missing folders
        // above it are made first.
        if (const auto present = handleOf(relativePath)) {
            m_phone.changeFile(*present, content, date);
            return;
        }
        QStringList names = relativePath.split('/');
        const QString name = names.takeLast();
        const std::uint32_t parent = folderOf(names);
        m_phone.addFile(m_storage, parent, name.toStdString(), content, date);
    }
    // folderOf() makes every missing level, so makeFolder("a/b") makes both a and a/b.
    void makeFolder(const QString& relativePath) override { folderOf(relativePath.split('/')); }
    void remove(const QString& relativePath) override
    {
        const auto handle = handleOf(relativePath);
        ASSERT_TRUE(handle);
        m_phone.removeObject(*handle);
    }
    void rename(const QString& relativePath, const QString& newName) override
    {
        const auto handle = handleOf(relativePath);
        ASSERT_TRUE(handle);
        m_phone.renameObject(*handle, newName.toStdString());
    }
    std::optional<QByteArray> read(const QString& relativePath) const override
    {
        const auto handle = handleOf(relativePath);
        if (!handle)
            return std::nullopt;
        const auto object = m_phone.object(*handle);
        // A folder reads as nullopt, the same as a missing file.
        if (object->isFolder())
            return std::nullopt;
        return QByteArray(
            reinterpret_cast<const char*>(object->content.data()), qsizetype(object->content.size()));
    }
    QDateTime modified(const QString& relativePath) const override
    {
        const auto handle = handleOf(relativePath);
        // A missing file and a file without a date both give an invalid QDateTime.
        const auto date = handle ? m_phone.object(*handle)->dateModified : std::nullopt;
        if (!date)
            return {};
        using std::chrono::milliseconds;
        return QDateTime::fromMSecsSinceEpoch(
            std::chrono::duration_cast<milliseconds>(date->time_since_epoch()).count(), Qt::UTC);
    }
    QStringList visibleFiles() const override
    {
        QStringList files;
        // Walks from the pair folder and skips names with a leading dot at every level, as
        // visibleFilesBelow() does on disk.
        collect(m_pair, QString(), files);
        files.sort();
        return files;
    }
    bool holdsFolder(const QString& relativePath) const override
    {
        const auto handle = handleOf(relativePath);
        return handle && m_phone.object(*handle)->isFolder();
    }
    void failNextUpload() override
    {
        m_phone.injectFault(MTPOperationCode::sendObject, SimulatedMTPResponder::Fault::errorResponse);
    }
    void clearFaults() override { }
    void holdNextUpload() override
    {
        m_phone.holdCommand(
            [](const SimulatedMTPResponder::Command& command) {
                return command.code == rawValue(MTPOperationCode::sendObject);
            },
            SimulatedMTPResponder::HoldPoint::beforeAnswer);
    }
    void holdDownloadOf(const QString& relativePath) override
    {
        const auto handle = handleOf(relativePath);
        ASSERT_TRUE(handle);
        m_phone.holdCommand(
            [file = *handle](const SimulatedMTPResponder::Command& command) {
                // The handle is captured now, so the file must exist when the hold is set; a
                // GetObject for another file is not held.
                return command.code == rawValue(MTPOperationCode::getObject) && !command.parameters.empty()
                    && command.parameters[0] == file;
            },
            SimulatedMTPResponder::HoldPoint::beforeAnswer);
    }
    // Once the phone has answered a listing of the folder with nothing in it.
    void holdRemovalOf(const QString& relativeFolder) override
    {
        const auto handle = handleOf(relativeFolder);
        ASSERT_TRUE(handle);
        m_phone.holdCommand(
            [this, folder = *handle](const SimulatedMTPResponder::Command& command) {
                // The third parameter of GetObjectHandles is the folder listed; the hold matches
                // only while that folder has no children, and the phone's answer has already been
                // sent when it holds.
                return command.code == rawValue(MTPOperationCode::getObjectHandles)
                    && command.parameters.size() >= 3 && command.parameters[2] == folder
                    && m_phone.children(m_storage, folder).empty();
            },
            SimulatedMTPResponder::HoldPoint::afterAnswer);
    }
    // Once an upload's bytes are on the phone: the phone's answer to the next listing of the folder
    // relativeFolder ("" for the pair's) is on its way, and the client reads it after release().
    void holdListingAfterNextUpload(const QString& relativeFolder)
    {
        const std::string folder
            = (relativeFolder.isEmpty() ? QStringLiteral("Pair") : "Pair/" + relativeFolder).toStdString();
        m_phone.holdCommand(
            [this, folder, uploaded = false](const SimulatedMTPResponder::Command& command) mutable {
                if (command.code == rawValue(MTPOperationCode::sendObject))
                    uploaded = true;
                if (!uploaded || command.code != rawValue(MTPOperationCode::getObjectHandles)
                    || command.parameters.size() < 3)
                    return false;
                // The folder is looked up on each command, so it may be one the upload itself
                // made.
                const auto handle = m_phone.find(m_storage, folder);
                return handle && command.parameters[2] == *handle;
            },
            SimulatedMTPResponder::HoldPoint::afterAnswer);
    }
    bool isHolding() const override { return m_phone.isHolding(); }
    void release() override { m_phone.releaseHold(); }
    QStringList temporaryFiles() const override
    {
        QStringList names;
        // Only direct children of the pair folder are checked.
        for (const std::uint32_t child : m_phone.children(m_storage, m_pair)) {
            const QString name = QString::fromStdString(m_phone.object(child)->name);
            if (name.startsWith(".velmora-"))
                names.append(name);
        }
        return names;
    }

private:
    std::optional<std::uint32_t> handleOf(const QString& relativePath) const
    {
        // Found by path from the storage's root, so every relative path is prefixed with the pair
        // folder's name.
        return m_phone.find(m_storage, ("Pair/" + relativePath).toStdString());
    }
    // The folder that the names lead to below the pair's folder, made where missing.
    std::uint32_t folderOf(const QStringList& names)
    {
        // Example: names {"a","b"} finds or adds Pair/a under the pair folder, then Pair/a/b under
        // that; empty names give the pair folder itself.
        std::uint32_t parent = m_pair;
        QString path = "Pair";
        for (const QString& folder : names) {
            path += "/" + folder;
            const auto found = m_phone.find(m_storage, path.toStdString());
            parent = found ? *found : m_phone.addFolder(m_storage, parent, folder.toStdString());
        }
        return parent;
    }
    void collect(std::uint32_t folder, const QString& prefix, QStringList& files) const
    {
        for (const std::uint32_t child : m_phone.children(m_storage, folder)) {
            const auto object = m_phone.object(child);
            const QString name = QString::fromStdString(object->name);
            if (name.startsWith('.'))
                continue;
            const QString relative = prefix.isEmpty() ? name : prefix + "/" + name;
            if (object->isFolder())
                collect(child, relative, files);
            else
                files.append(relative);
        }
    }

    SimulatedMTPResponder& m_phone;
    DeviceFileService m_service;
    QString m_privateRoot;
    std::uint32_t m_storage = 0;
    std::uint32_t m_pair = 0;
};

// The three peers a run reaches a device through: the simulated iPhone, the fake adb tool and the
// simulated MTP phone.
enum class Peer { iOS, adb, mtp };

inline std::string peerName(Peer peer)
{
    // The returned names become parts of test instance names.
    switch (peer) {
    case Peer::iOS:
        return "SimulatedIPhone";
    case Peer::adb:
        return "FakeADB";
    case Peer::mtp:
        return "SimulatedMTPPhone";
    }
    return std::string();
}

inline std::string peerTestName(const ::testing::TestParamInfo<Peer>& info)
{
    return peerName(info.param);
}

inline auto allPeers()
{
    return ::testing::Values(Peer::iOS, Peer::adb, Peer::mtp);
}

inline void waitFor(const QFuture<void>& run)
{
    // The test stops here when waitUntil gives up before the run finishes.
    ASSERT_TRUE(waitUntil([&] { return run.isFinished(); }));
}

// Waits until the side holds the started run where the test asked (DeviceSide::holdNextUpload() and the
// like), makes the change meanwhile, lets the run go on and waits for its end.
inline void runWhileHeld(DeviceSide& side, const QFuture<void>& run, const std::function<void()>& change,
    const char* heldStep = "the held step")
{
    // Also ends on the run finishing, so a run that never reaches the held step stops the wait
    // too.
    ASSERT_TRUE(waitUntil([&] { return side.isHolding() || run.isFinished(); }));
    const bool held = side.isHolding();
    if (held)
        change();
    // Released even when nothing was held, and the run is waited for before the assertion, so a
    // failed hold leaves no run blocked or still running.
    side.release();
    waitFor(run);
    ASSERT_TRUE(held) << "the run ended without reaching " << heldStep;
}

// A new two-way pair between localFolder and the side's device folder, named as the device's app is.
inline SyncPair pairOver(const DeviceSide& side, const QString& localFolder, const QString& deviceName)
{
    const DeviceInfo device = side.device();
    SyncPair pair;
    // A fresh random id on each call, so two pairs over the same side never share an id.
    pair.id = QUuid::createUuid();
    pair.deviceUDID = device.udid;
    pair.deviceName = deviceName;
    // The iPhone side pairs with the simulated app's bundle id; both Android sides use the device
    // storage bundle id.
    pair.appBundleID = device.platform == DevicePlatform::iOS ? QString(SimulatedAppDevice::bundleId)
                                                              : SyncPair::deviceStorageBundleID;
    pair.appName = "Notes";
    pair.remoteFolderPath = side.remoteRoot();
    pair.localFolderPath = localFolder;
    return pair;
}

// The name that the tests give the device of a pair over the side.
inline QString usualDeviceName(const DeviceSide& side)
{
    // The iPhone side's name matches the one iOSSide::device() reports.
    return side.device().platform == DevicePlatform::iOS ? "Anna's iPhone" : "Pixel";
}

// A backend that passes everything to the real one, with the test's hooks in between.
class ObservedBackend : public SyncDeviceBackend {
public:
    ObservedBackend(std::shared_ptr<SyncDeviceBackend> real,
        std::function<void(int uploadNumber)> beforeUpload, bool loseUploads, bool spoilFirstDownloads)
        : m_real(std::move(real))
        , m_beforeUpload(std::move(beforeUpload))
        , m_loseUploads(loseUploads)
        , m_spoilFirstDownloads(spoilFirstDownloads)
    {
    }

    QString listedRoot(const QString& remoteRoot) override { return m_real->listedRoot(remoteRoot); }
    SyncFileMap scanDirectory(const QString& remoteRoot) override
    {
        return m_real->scanDirectory(remoteRoot);
    }
    QStringList scannedFolders() const override { return m_real->scannedFolders(); }
    bool areFilesMatching(
        const QString& localPath, const QString& remotePath, qint64 localSize, qint64 remoteSize) override
    {
        return m_real->areFilesMatching(localPath, remotePath, localSize, remoteSize);
    }
    bool removeLeftoverTemporaries() override { return m_real->removeLeftoverTemporaries(); }
    void useTemporaryRecord(std::shared_ptr<SyncTemporaryRecord> record) override
    {
        m_real->useTemporaryRecord(std::move(record));
    }
    bool takesContentSamples() override { return m_real->takesContentSamples(); }
    QString refusedName(const QString& relativePath) override { return m_real->refusedName(relativePath); }
    void downloadFile(const QString& remotePath, const QString& localPath, qint64 fileSize,
        const ByteProgress& progress) override
    {
        // The real download happens first; the extra byte is then appended to the copy it wrote.
        m_real->downloadFile(remotePath, localPath, fileSize, progress);
        // A copy that arrives changed: one byte more than the device holds. Later reads of the same
        // device file arrive whole.
        if (m_spoilFirstDownloads && !m_downloaded.contains(remotePath)) {
            QFile file(localPath);
            if (file.open(QIODevice::Append))
                file.write("!");
        }
        m_downloaded.insert(remotePath);
        // m_downloads only goes up while afterDownload is set, so numbering starts from 1 at the
        // first download after it is set.
        if (afterDownload)
            afterDownload(++m_downloads);
    }
    void uploadFile(
        const QString& localPath, const QString& remotePath, const ByteProgress& progress) override
    {
        // Both upload methods share one count, which only goes up while a hook is given; the hook
        // runs before the lost-upload check, so dropped uploads are numbered too.
        if (m_beforeUpload)
            m_beforeUpload(++m_uploads);
        // A device that takes the bytes and keeps none of them.
        if (m_loseUploads)
            return;
        m_real->uploadFile(localPath, remotePath, progress);
    }
    void uploadFileOver(const SyncUploadSource& source, const QString& remotePath,
        const std::optional<SyncFileEntry>& expected, const ByteProgress& progress) override
    {
        if (m_beforeUpload)
            m_beforeUpload(++m_uploads);
        if (m_loseUploads)
            return;
        m_real->uploadFileOver(source, remotePath, expected, progress);
    }
    std::optional<SyncFileEntry> fileEntry(const QString& remotePath) override
    {
        return m_real->fileEntry(remotePath);
    }
    bool setModifiedDate(const QString& remotePath, const QDateTime& date) override
    {
        return m_real->setModifiedDate(remotePath, date);
    }
    void deleteRemoteFile(const QString& remotePath) override { m_real->deleteRemoteFile(remotePath); }
    void cleanupEmptyRemoteDirectories(const QString& path, const QString& rootPath) override
    {
        m_real->cleanupEmptyRemoteDirectories(path, rootPath);
    }
    std::optional<SyncManifest> loadRemoteManifest(const QString& remoteRoot) override
    {
        return m_real->loadRemoteManifest(remoteRoot);
    }
    void saveRemoteManifest(const SyncManifest& manifest, const QString& remoteRoot) override
    {
        m_real->saveRemoteManifest(manifest, remoteRoot);
    }

    // Called after each download with its number, from 1.
    std::function<void(int downloadNumber)> afterDownload;

private:
    std::shared_ptr<SyncDeviceBackend> m_real;
    std::function<void(int)> m_beforeUpload;
    bool m_loseUploads = false;
    bool m_spoilFirstDownloads = false;
    // Counts only calls made while m_beforeUpload is set.
    int m_uploads = 0;
    int m_downloads = 0;
    QSet<QString> m_downloaded;
};

} // namespace SyncRunTesting
