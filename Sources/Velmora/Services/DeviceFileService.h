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
#include <string>
#include <utility>
#include <vector>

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
    // The exit status by which the rename command line says that the new name is taken (EEXIST); mv
    // itself ends with 1 on its failures.
    static constexpr int nameTakenStatus = 17;

    // The process-wide service: USB transports, the tool at its install locations, and the staging folder
    // under the per-user folder in the system's temporary directory. Made once, on first use.
    static DeviceFileService& shared();

    explicit DeviceFileService(Dependencies dependencies);
    DeviceFileService(const DeviceFileService&) = delete;
    DeviceFileService& operator=(const DeviceFileService&) = delete;

    // The entries of a folder, in the order the tool or the phone gives them, with paths that keep the
    // caller's folder path as their prefix ("/" and "" stand for "/sdcard"). No device (or a record that
    // names no Android phone) gives an empty list and touches nothing. A folder that cannot be read
    // throws VelmoraError: "Folder not found: <path>", "No storage available", or "Could not read the
    // folder <path>: <the MTP error>"; MTP failures are also logged as "MTP fetch notice: %s". When the
    // tool listed the folder as empty and the MTP attempt that follows fails, the folder is empty.
    // Entries whose phone-given names are not one plain component are left out.
    QList<FileItem> listDirectory(const QString& path, const DeviceInfo& device);

    // Makes the folder `name` in parentPath ("/" stands for "/sdcard"). Throws VelmoraError for a refused
    // device or name, a phone without storage or a parent folder that does not exist, and the MTP library's
    // errors as they come.
    void createFolder(const QString& name, const QString& parentPath, const DeviceInfo& device);
    // Deletes a file or a folder with its contents. Over MTP an item without a handle (one the tool
    // listed) is found by its path; one that is not there throws VelmoraError "Not found: <path>".
    void deleteFile(const FileItem& item, const DeviceInfo& device);
    // Gives the item a new name in its folder; found by its path over MTP as deleteFile() does. Throws
    // VelmoraError "An item named "<name>" already exists" when the folder holds that name already,
    // instead of replacing that item.
    void renameItem(const FileItem& item, const QString& newName, const DeviceInfo& device);

    // Battery level and volumes; never fails: what could not be read is absent or empty.
    LiveDeviceInfo fetchLiveDeviceInfo(const DeviceInfo& device);

    std::optional<QString> findAdbBinary() const;
    bool isAdbDeviceConnected(const std::optional<QString>& serial) const;
    bool isConflictingAppRunning() const;
    void killConflictingAgents() const;
    // The tool's listing of a folder; empty on any failure.
    QList<FileItem> fetchViaAdb(const QString& adbPath, const QString& path) const;
    // The shell command line that renames oldPath to newPath unless newPath names another item, in
    // which case it ends with nameTakenStatus and changes nothing.
    static QString renameCommandLine(const QString& oldPath, const QString& newPath);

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
    // Where an item is on the phone: its handle, its storage and its folder's handle, and the names in
    // that folder when they had to be read to find it.
    struct LocatedItem {
        quint32 handle = 0;
        quint32 storageID = 0;
        quint32 parent = 0;
        std::optional<std::vector<std::pair<quint32, std::string>>> siblings;
    };

    // Throws VelmoraError::deviceNotFound unless the record names one Android phone.
    static void requireDevice(const DeviceInfo& device);
    static bool isUsableDevice(const DeviceInfo& device);
    // The tool's path when the call is to go through it first.
    std::optional<QString> turboToolPath(const DeviceInfo& device) const;
    // Runs one shell command line in the status form.
    static ADBCommandRunner::Result runShellCommand(const QString& adbPath, const QString& commandLine);
    // A client on a fresh transport for the device, with session 1 open.
    std::unique_ptr<MTPClient> openMTPSession(const DeviceInfo& device) const;
    // The phone's first storage; a phone without one has its session closed and throws "No storage
    // available".
    static quint32 firstStorage(MTPClient& client);
    // The item by its handle, or, for an item without one, by its path: its folder is resolved and the
    // entry of its name looked up there. Throws "Not found: <path>" when there is no such entry.
    LocatedItem locateItem(const FileItem& item, MTPClient& client, const DeviceInfo& device);
    // Throws "An item named ..." (after closing the session) when the item's folder holds newName.
    static void requireFreeName(MTPClient& client, const LocatedItem& item, const QString& newName);

    QList<FileItem> listOverMTP(const QString& path, const DeviceInfo& device);
    void readDetailsViaAdb(const QString& adbPath, LiveDeviceInfo& details) const;
    void readDetailsOverMTP(const DeviceInfo& device, LiveDeviceInfo& details) const;

    MTPTransportFactory m_transportFactory;
    ADBToolLocator m_toolLocator;
    ConflictingAppChecker m_conflictChecker;
    MTPHandleCache m_handleCache;
    std::optional<QString> m_stagingDirectory;
};
