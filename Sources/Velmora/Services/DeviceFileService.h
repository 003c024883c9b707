#pragma once

#include "Models/DeviceInfo.h"
#include "Models/FileItem.h"
#include "Models/LiveDeviceInfo.h"
#include "Services/ADBCommandRunner.h"
#include "Services/ADBToolLocator.h"
#include "Services/ConflictingAppChecker.h"
#include "Services/MTPHandleCache.h"
#include "Services/MTPTransportFactory.h"

#include <QList>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class MTPClient;

// Every file operation on an Android phone. Each call chooses its way anew: the adb tool when the phone
// is in Turbo Mode and the tool is found, otherwise (or when the tool's attempt does not succeed) MTP over
// a transport and client made for that one call, which open session 1, use the phone's first storage and
// are let go when the call ends (closing the session only on success).
//
// Every operation acts on the phone it is given and on no other: a record that does not name an Android
// phone (no identifier, or no USB vendor and product, which would let the transport pick whichever phone
// it finds first) is refused. The operations block: call them from a background task, never from the
// GUI thread.
class DeviceFileService {
public:
    struct Dependencies {
        MTPTransportFactory transportFactory;
        ADBToolLocator toolLocator;
        ConflictingAppChecker conflictChecker;
        // The private per-user folder in which the staging folder is made.
        QString privateRoot;
    };

    // The name of the folder for files staged for dragging and previewing.
    static constexpr const char* stagingFolderName = "VelmoraAndroidStaging";
    // Status-form commands (mkdir, rm, mv) may work through a large tree on the phone.
    static constexpr std::chrono::milliseconds fileCommandTimeLimit { 600000 };
    // dumpsys and df answer at once; the device manager waits for them on every refresh.
    static constexpr std::chrono::milliseconds detailsCommandTimeLimit { 15000 };
    static constexpr quint32 sessionID = 1;

    // The process-wide service: USB transports, the tool at its install locations, and the staging folder
    // under the per-user folder in the system's temporary directory. Made once, on first use.
    static DeviceFileService& shared();

    explicit DeviceFileService(Dependencies dependencies);
    DeviceFileService(const DeviceFileService&) = delete;
    DeviceFileService& operator=(const DeviceFileService&) = delete;

    // The entries of a folder, in the order the tool or the phone gives them. Never fails: any failure
    // (also an unusable device record or a folder that does not exist) gives an empty list; MTP failures
    // are logged as "MTP fetch notice: %s".
    QList<FileItem> listDirectory(const QString& path, const DeviceInfo& device);

    // Makes the folder `name` in parentPath ("/" stands for "/sdcard"). Throws VelmoraError for a refused
    // device or name, a phone without storage or a parent folder that does not exist, and the MTP library's
    // errors as they come.
    void createFolder(const QString& name, const QString& parentPath, const DeviceInfo& device);
    // Deletes a file or a folder with its contents. Over MTP an item without a handle is left alone.
    void deleteFile(const FileItem& item, const DeviceInfo& device);
    // Gives the item a new name in its folder. Over MTP an item without a handle is left alone.
    void renameItem(const FileItem& item, const QString& newName, const DeviceInfo& device);

    // Battery level and volumes; never fails: what could not be read is absent or empty.
    LiveDeviceInfo fetchLiveDeviceInfo(const DeviceInfo& device);

    std::optional<QString> findAdbBinary() const;
    bool isAdbDeviceConnected(const std::optional<QString>& serial) const;
    bool isConflictingAppRunning() const;
    void killConflictingAgents() const;
    // The tool's listing of a folder; empty on any failure.
    QList<FileItem> fetchViaAdb(const QString& adbPath, const QString& path) const;

    // An Android path as a path below the storage root: "/sdcard/DCIM" and "/storage/emulated/0/DCIM"
    // give "/DCIM", the roots themselves and "" give "/", "Music" gives "/Music"; anything else is kept.
    static QString normalizePath(const QString& path);

    // The handle of the folder at a normalised path on the device's storage, walking from the storage's
    // top level and remembering each folder found. Throws VelmoraError::fileIOError "Folder not found: "
    // with shownPath (the normalised path when empty) when a component is missing or names a file, and the
    // client's errors as they come.
    quint32 resolveMTPHandle(const QString& normalizedPath, MTPClient& client, quint32 storageID,
        const DeviceInfo& device, const QString& shownPath = {});

    // The folder for staged files, made with mode 0700 under the private root; absent when the private
    // root could not be made or is not to be trusted.
    const std::optional<QString>& stagingDirectory() const { return m_stagingDirectory; }
    const MTPHandleCache& handleCache() const { return m_handleCache; }

private:
    // Throws VelmoraError::deviceNotFound unless the record names one Android phone.
    static void requireDevice(const DeviceInfo& device);
    static bool isUsableDevice(const DeviceInfo& device);
    // The tool's path when the call is to go through it first.
    std::optional<QString> turboToolPath(const DeviceInfo& device) const;
    // Runs one shell command line in the status form; true when it exited with status 0.
    static bool runShellCommand(const QString& adbPath, const QString& commandLine);
    // A client on a fresh transport for the device, with session 1 open.
    std::unique_ptr<MTPClient> openMTPSession(const DeviceInfo& device) const;

    QList<FileItem> listOverMTP(const QString& path, const DeviceInfo& device);
    void readDetailsViaAdb(const QString& adbPath, LiveDeviceInfo& details) const;
    void readDetailsOverMTP(const DeviceInfo& device, LiveDeviceInfo& details) const;

    MTPTransportFactory m_transportFactory;
    ADBToolLocator m_toolLocator;
    ConflictingAppChecker m_conflictChecker;
    MTPHandleCache m_handleCache;
    std::optional<QString> m_stagingDirectory;
};
